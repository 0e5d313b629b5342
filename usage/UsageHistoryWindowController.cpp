/*
 * Builds the 680 by 580 usage window, hosts the view of the controller it owns, and passes the
 * window's closing on to it.
 */
#include "usage/UsageHistoryWindowController.h"

#include "platform/Window.h"

namespace usage {

namespace {

std::unique_ptr<platform::Window> makeWindow() {
  using namespace platform::WindowStyle;
  auto window =
      std::make_unique<platform::Window>(platform::Rect::make(0, 0, 680, 580), titled | closable | miniaturizable | resizable);
  window->setTitle(UsageHistoryWindowController::kTitle);
  // The unique_ptr owns the window, so closing must not free it too.
  window->setReleasedWhenClosed(false);
  // The smallest size is the whole frame's, title bar included.
  const platform::Size minimum = UsageHistoryWindowController::kMinimumSize;
  // Converts the 560 by 420 frame to its content area, since this limit applies to content alone.
  window->setContentMinSize(window->contentRectForFrameRect(platform::Rect::make(0, 0, minimum.width, minimum.height)).size);
  return window;
}

}  // namespace

UsageHistoryWindowController::UsageHistoryWindowController()
    : ManagedWindowController(makeWindow()), viewController_(std::make_unique<UsageHistoryViewController>()) {
  window()->setContentView(viewController_->takeViewForHosting());
  fitAndCenterOnDodiRerScreen();
}

UsageHistoryWindowController::~UsageHistoryWindowController() = default;

void UsageHistoryWindowController::windowWillClose(platform::Window& window) {
  // Runs before the base class acts on the close.
  viewController_->viewWillDisappear();
  ManagedWindowController::windowWillClose(window);
}

}  // namespace usage
