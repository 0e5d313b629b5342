#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

// Other applications' default hot keys and well-known menu keys that a combination of ours
// would take over, and the notes that say so.
namespace OtherShortcutApps {

struct Entry {
  std::string name;
  std::set<std::string> bundleIDs;
  int keyCode = 0;
  int modifiers = 0;
};

struct MenuKey {
  int keyCode = 0;
  int modifiers = 0;
  std::string use;
};

const std::vector<Entry>& known();
const std::vector<MenuKey>& menuKeys();

// The known applications among `running` that use the combination by default, sorted, once each.
std::vector<std::string> names(int keyCode, int modifiers, const std::vector<std::string>& running);
// The note on menu commands the combination shadows; none when it shadows none.
std::optional<std::string> menuNote(int keyCode, int modifiers, const std::string& keys);
// The note on running applications using the same keys; none for no names.
std::optional<std::string> note(const std::vector<std::string>& names, const std::string& keys);

}  // namespace OtherShortcutApps

// The warning under a hot-key row whose registration failed; `name` is the asking hot key's
// name ("Clipboard", "Notes", "Quick Search" or "Reveal").
std::string shortcutClashWarning(const std::string& name, const std::string& tail);
