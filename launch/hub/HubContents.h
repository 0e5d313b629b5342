#pragma once

#include "menu-bar/own-icons/DodiRerHubController.h"
#include "platform/WeakRef.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct HubFeatureRow;
namespace platform {
class Menu;
class StatusButton;
}  // namespace platform

// What the hub holds: an entry, a row and an action for each feature switched on and folded
// into it (quick search first, when something else is there), rebuilt from the settings. Made
// and owned by the application delegate, which passes in what the contents need of it; main
// thread only.
class HubContents {
 public:
  struct Needs {
    // The feature `id` ("clipboard", "notes", "mail", "usage") has its controller.
    std::function<bool(const std::string& id)> running;
    std::function<bool()> quickSearchRunning;
    // The hub's button while the hub item is visible.
    std::function<platform::StatusButton*()> anchor;
    // Opens the feature `id` under the hub's button.
    std::function<void(const std::string& id, platform::StatusButton& anchor)> open;
    // The hub's Apps and Folders menus, made on demand.
    std::function<std::unique_ptr<platform::Menu>()> makeAppsMenu;
    std::function<std::unique_ptr<platform::Menu>()> makeFoldersMenu;
  };

  explicit HubContents(Needs needs);
  ~HubContents();
  HubContents(const HubContents&) = delete;
  HubContents& operator=(const HubContents&) = delete;

  void rebuild();

  [[nodiscard]] const std::vector<DodiRerHubController::Entry>& entries() const { return entries_; }
  [[nodiscard]] const std::vector<HubFeatureRow>& featureRows() const { return featureRows_; }
  [[nodiscard]] const std::map<std::string, std::function<void()>>& actionsByID() const { return actionsByID_; }
  // How many times the contents were built.
  [[nodiscard]] int rebuildsForTesting() const { return rebuilds_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  std::vector<DodiRerHubController::Entry> entries_;
  std::vector<HubFeatureRow> featureRows_;
  std::map<std::string, std::function<void()>> actionsByID_;
  int rebuilds_ = 0;
  platform::Lifetime lifetime_;
};
