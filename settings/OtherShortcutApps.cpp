#include "settings/OtherShortcutApps.h"

#include "app/AppSettings.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/Event.h"
#include "settings/ShortcutRecorderView.h"

#include <algorithm>

namespace OtherShortcutApps {

namespace {

std::string joinedList(const std::vector<std::string>& items) {
  if (items.size() == 1) return items.front();
  std::string text;
  for (std::size_t i = 0; i + 1 < items.size(); ++i) text += (i ? ", " : "") + items[i];
  return text + " and " + items.back();
}

}  // namespace

const std::vector<Entry>& known() {
  static const std::vector<Entry> entries = {
      {"Alfred", {"com.runningwithcrayons.Alfred"}, 49, 0x80000},
      {"Raycast", {"com.raycast.macos"}, 49, 0x80000},
      {"Paste", {"com.wiheads.paste", "com.wiheads.paste-direct"}, 9, 0x120000},
      {"Pastebot", {"com.tapbots.Pastebot3Mac"}, 9, 0x120000},
      {"Flycut", {"com.generalarcade.flycut"}, 9, 0x120000},
      {"Clipy", {"com.clipy-app.Clipy"}, 9, 0x120000},
      {"Clipy", {"com.clipy-app.Clipy"}, 11, 0x120000},
  };
  return entries;
}

const std::vector<MenuKey>& menuKeys() {
  static const std::vector<MenuKey> keys = {
      {45, 0x120000, "Finder's New Folder"},
      {45, 0x120000, "Chrome's Incognito window"},
      {45, 0x140000, "Finder's New Folder with Selection"},
      {45, 0x180000, "Finder's New Smart Folder"},
      {45, 0x180000, "Chrome's split view"},
      {11, 0x120000, "Chrome's bookmarks bar"},
      {11, 0x180000, "Chrome's Bookmark Manager"},
  };
  return keys;
}

std::vector<std::string> names(int keyCode, int modifiers, const std::vector<std::string>& running) {
  const int masked = modifiers & static_cast<int>(platform::ModifierFlag::shiftControlOptionCommand);
  std::vector<std::string> found;
  for (const Entry& entry : known()) {
    if (entry.keyCode != keyCode || entry.modifiers != masked) continue;
    const bool runs = std::ranges::any_of(running, [&](const std::string& id) { return entry.bundleIDs.contains(id); });
    if (runs) found.push_back(entry.name);
  }
  std::ranges::sort(found);
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::optional<std::string> menuNote(int keyCode, int modifiers, const std::string& keys) {
  const int masked = modifiers & static_cast<int>(platform::ModifierFlag::shiftControlOptionCommand);
  std::vector<std::string> uses;
  for (const MenuKey& key : menuKeys()) {
    if (key.keyCode == keyCode && key.modifiers == masked) uses.push_back(key.use);
  }
  if (uses.empty()) return std::nullopt;
  return keys + " is also " + joinedList(uses) +
         ", and while this shortcut is on, Quorvel gets those keys instead.  Pick a different combination above to "
         "give them back.";
}

std::optional<std::string> note(const std::vector<std::string>& names, const std::string& keys) {
  if (names.empty()) return std::nullopt;
  if (names.size() == 1) {
    const std::string& app = names.front();
    return app + " is also running, and " + keys +
           " is its shortcut too unless you changed it.  One press opens both, so pick a different combination "
           "above or change it in " +
           app + ".";
  }
  return joinedList(names) + " are also running, and " + keys +
         " is their shortcut too unless you changed it.  One press opens them all, so pick a different combination "
         "above or change it in those apps.";
}

}  // namespace OtherShortcutApps

std::string shortcutClashWarning(const std::string& name, const std::string& tail) {
  struct HotKey {
    std::string name;
    bool on;
    std::int64_t keyCode;
    std::int64_t modifiers;
  };
  const AppSettings& settings = AppSettings::shared();
  const auto read = [&](std::string label, const std::string& feature) {
    const std::string prefix = "settings." + feature + "Hotkey";
    return HotKey{std::move(label), settings.flag(prefix + "Enabled"), settings.integer(prefix + "KeyCode"),
                  settings.integer(prefix + "Modifiers")};
  };
  const std::string revealName = DodiRerManagerController::isMac27() ? "Reveal Hidden Icons" : "Reveal Tucked Icons";
  const std::vector<HotKey> hotKeys = {read("Clipboard", "clipboard"), read("Notes", "notes"),
                                       read("Quick Search", "quickSearch"), read(revealName, "declutter")};
  const auto asking = std::ranges::find_if(
      hotKeys, [&](const HotKey& key) { return key.name == name || (name == "Reveal" && key.name == revealName); });
  std::string text = "\u26A0\uFE0E Another shortcut already uses those keys.  Pick a different combination above.";
  if (asking != hotKeys.end()) {
    const auto clash = std::ranges::find_if(hotKeys, [&](const HotKey& key) {
      return key.name != asking->name && key.on && key.keyCode == asking->keyCode && key.modifiers == asking->modifiers;
    });
    if (clash != hotKeys.end()) text = "\u26A0\uFE0E That shortcut is also set for " + clash->name + ".  Pick a different combination above.";
  }
  if (!tail.empty()) text += "  " + tail;
  return text;
}
