#pragma once

#include "usage/DodiRerPreview.h"
#include "usage/UsageProviderDescriptor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ManagedWindowController;

namespace platform {
class Popover;
class StatusButton;
class StatusItem;
}  // namespace platform

namespace usage {

// The usage tracker as the application shell drives it.
// Placeholder: its status item (autosave slot "Tarnfold.usage") with an "AI" badge and an empty
// popover; the readings, refresh timer and history window come with the usage feature.
class UsageTrackerController {
 public:
  struct Gauge {
    double fraction = 0;
    std::string centerText;
    std::string pillText;
  };

  UsageTrackerController();
  ~UsageTrackerController();
  UsageTrackerController(const UsageTrackerController&) = delete;
  UsageTrackerController& operator=(const UsageTrackerController&) = delete;

  std::function<void()> onOpenSettings;
  std::function<void(ManagedWindowController&)> onPresentHistoryWindow;
  std::function<void(ManagedWindowController&)> onBringForwardHistoryWindow;

  void render(int line);
  void refresh(bool userInitiated);
  void scheduleNextRefresh();
  void setActive(bool active);
  void openPopover(platform::StatusButton* from);

  std::vector<UsageProviderDescriptor> providerDescriptors() const;
  DodiRerPreview dodiRerPreview() const;
  std::optional<Gauge> onboardingUsageGauge() const;

  platform::StatusItem* statusItem() const { return statusItem_.get(); }
  platform::Popover& popover() const { return *popover_; }
  bool isActive() const { return active_; }

  // What the shell asked of it, one short line each.
  const std::vector<std::string>& requestsForTesting() const { return requests_; }

 private:
  std::unique_ptr<platform::StatusItem> statusItem_;
  std::unique_ptr<platform::Popover> popover_;
  bool active_ = false;
  std::vector<std::string> requests_;
};

}  // namespace usage
