#pragma once

#include <optional>
#include <string>
#include <vector>

// One card of the Help pane.
struct HelpTopic {
  std::string id;
  std::string symbol;
  std::string title;
  std::string summary;
  std::optional<std::string> body;
  std::optional<std::string> caveat;

  bool operator==(const HelpTopic&) const = default;
};

// The fixed help tour; two topics read differently where hiding lays a cover over the icons.
namespace HelpCatalog {

const std::vector<HelpTopic>& topics();
std::vector<HelpTopic> topics(bool mac27);

// The user's own hot keys, as the shortcut recorder describes them.
struct HotKeyTexts {
  std::string notes;
  std::string hiding;
  std::string clipboard;
  std::string quickSearch;
};

// Puts the user's hot keys in place of the catalogue's key signs in one left-to-right pass,
// so a description put in is never matched again.
std::string withHotKeys(const std::string& body, const HotKeyTexts& keys);

}  // namespace HelpCatalog
