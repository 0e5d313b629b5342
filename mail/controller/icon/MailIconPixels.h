#pragma once

#include <optional>
#include <string>

namespace mail {

// What the mail icon shows; a change is announced to the menu-bar manager.
struct MailIconPixels {
  std::string glyph;
  std::optional<std::string> count;
  bool colored = false;
  bool dark = false;
  friend bool operator==(const MailIconPixels&, const MailIconPixels&) = default;
};

}  // namespace mail
