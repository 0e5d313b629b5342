#pragma once

#include "platform/Icon.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Menu;
class StatusItem;
}  // namespace platform

// The hub: one status item under which the features folded into it are listed.
// Placeholder: the item with its autosave name and its click; how it is drawn and placed
// belongs to the menu-bar feature.
class DodiRerHubController {
 public:
  // One feature in the hub; only the count is read by the shell.
  struct Entry {
    std::string title;
    std::optional<platform::Icon> icon;
    std::function<std::unique_ptr<platform::Menu>()> submenu;
    std::function<void()> action;
    bool hoverOpens = false;
  };

  DodiRerHubController();
  ~DodiRerHubController();

  std::unique_ptr<platform::StatusItem> statusItem;
  std::function<void()> onButtonClick;
};
