#pragma once

#include "platform/Icon.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Menu;
class StatusItem;
}  // namespace platform

// Where the own icons stand against the hide separator, for the settings window.
struct HubPlacementStatus {
  enum class Kind { blocked, clear, unreadable };
  Kind kind = Kind::unreadable;
  std::vector<std::string> names;  // blocked: the own icons left of the separator, leftmost first

  static HubPlacementStatus blocked(std::vector<std::string> names) { return {Kind::blocked, std::move(names)}; }
  static HubPlacementStatus clear() { return {Kind::clear, {}}; }
  static HubPlacementStatus unreadable() { return {}; }
  friend bool operator==(const HubPlacementStatus&, const HubPlacementStatus&) = default;
};

// How many of the given icons a notched display hides behind its notch.
struct DodiRerOverflowStatus {
  bool notched = false;
  int hiddenCount = 0;
  friend bool operator==(const DodiRerOverflowStatus&, const DodiRerOverflowStatus&) = default;
};

// On a notched screen, the middles at or left of `notchRightEdge + margin` count as hidden.
[[nodiscard]] DodiRerOverflowStatus dodiRerOverflow(const std::vector<double>& itemMidXs, bool notched,
                                                    double notchRightEdge, double margin);
// "1 menu-bar icon is hidden behind the notch." and its plural; empty below 1.
[[nodiscard]] std::string overflowSuggestionText(int hiddenCount);
// The settings window's sentence for a status; empty when unreadable.
[[nodiscard]] std::string hubPlacementStatusText(const HubPlacementStatus& status);

// The hub: one status item under which the features folded into it are listed.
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
  DodiRerHubController(const DodiRerHubController&) = delete;
  DodiRerHubController& operator=(const DodiRerHubController&) = delete;

  // A left or right mouse-up on the hub's button: runs `onButtonClick` when it is set.
  void buttonClicked();

  std::unique_ptr<platform::StatusItem> statusItem;
  std::function<void()> onButtonClick;
};
