#pragma once

#include "app/ManagedWindowController.h"
#include "usage/UsageHistoryContentView.h"
#include "usage/UsageHistoryViewController.h"

#include <memory>

namespace usage {

// The resizable "Usage History" window around its view controller; the tracker feeds it and
// the window coordinator keeps it while it is open.
class UsageHistoryWindowController : public ManagedWindowController {
 public:
  static constexpr const char* kTitle = "Usage History";

  UsageHistoryWindowController();
  ~UsageHistoryWindowController() override;

  UsageHistoryViewController& viewController() const { return *viewController_; }
  // The window has no first field.
  void focusInitialField() override {}
  void windowWillClose(platform::Window& window) override;
  // The smallest frame size the window may be resized to.
  static constexpr platform::Size kMinimumSize{560, 420};

 private:
  std::unique_ptr<UsageHistoryViewController> viewController_;
};

}  // namespace usage
