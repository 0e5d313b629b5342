#pragma once

#include "platform/Geometry.h"
#include "platform/ViewController.h"

#include <functional>

namespace usage {

struct UsagePanelModel;

// The usage popover's content. The tracker assigns the callbacks once at creation; `render`
// lays the popover out from a panel model. For now it shows an empty view: the cards come
// with the popover itself.
class UsagePopoverViewController : public platform::ViewController {
 public:
  UsagePopoverViewController() = default;

  void render(const UsagePanelModel& model);

  std::function<void()> onRefresh;
  std::function<void()> onSettings;
  std::function<void()> onQuit;
  std::function<void(platform::Size)> onResize;
  std::function<void()> onToggleHistory;
  std::function<void(int)> onSelectRange;
  std::function<void()> onDismissExplainer;
  std::function<void()> onOpenHistoryWindow;

 protected:
  std::unique_ptr<platform::View> loadView() override;
};

}  // namespace usage
