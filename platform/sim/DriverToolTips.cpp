#include "platform/sim/Driver.h"

#include "platform/ProcessInfo.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace sim {

std::string Driver::toolTipAt(platform::Point global) {
  const SimWindow* under = InputWorld::windowAt(desktop_, global);
  if (!under || under->ownerPid != platform::ProcessInfo::processIdentifier()) return {};
  platform::Window* window = platform::Window::withNumber(under->number);
  if (!window || !window->contentView()) return {};
  const double primaryHeight = desktop_.displays().empty() ? 0 : desktop_.displays().front().frame.height();
  const platform::Point inWindow =
      window->convertPointFromScreen(platform::Point{global.x, primaryHeight - global.y});
  const platform::Rect content = window->contentRectForFrameRect(window->frame());
  const platform::Point inContent{inWindow.x, inWindow.y - (content.minY() - window->frame().minY())};
  for (const platform::View* view = window->contentView()->hitTest(inContent); view; view = view->superview()) {
    std::string tip = view->toolTipAt(view->convertFromWindow(inContent));
    if (!tip.empty()) return tip;
  }
  return {};
}

}  // namespace sim
