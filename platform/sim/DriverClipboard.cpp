#include "platform/sim/Driver.h"

#include "platform/ProcessInfo.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/OutboundWorld.h"

namespace sim {

std::vector<Driver::Keystroke> Driver::postedKeystrokes() const {
  std::vector<Keystroke> out;
  for (const auto& posted : OutboundWorld::shared().keystrokes()) {
    Keystroke keystroke;
    keystroke.keyCode = posted.event.keyCode;
    keystroke.keyDown = posted.event.keyDown;
    keystroke.flags = posted.event.flags;
    keystroke.combinedSessionSource = posted.event.sourceState == platform::EventSourceStateID::combinedSessionState;
    keystroke.atHIDTap = posted.location == platform::EventTapLocation::hid;
    keystroke.sourcePid = posted.sourcePid;
    keystroke.frontPid = posted.frontPid;
    keystroke.at = posted.at;
    out.push_back(keystroke);
  }
  return out;
}

std::vector<Driver::Drop> Driver::drops() const {
  std::vector<Drop> out;
  for (const auto& dropped : OutboundWorld::shared().drops()) out.push_back(Drop{dropped.targetPid, dropped.data});
  return out;
}

bool Driver::dragTableRow(platform::Point from, platform::Point to) {
  const double primary = desktop_.displays().empty() ? 0 : desktop_.displays().front().frame.height();
  const SimWindow* source = InputWorld::windowAt(desktop_, from);
  const pid_t own = platform::ProcessInfo::processIdentifier();
  if (!source || source->ownerPid != own) return false;
  platform::Window* window = platform::Window::withNumber(source->number);
  if (!window || !window->contentView()) return false;
  const platform::Point fromOnScreen = platform::ScreenSpace::appKitFromGlobal(from, primary);
  const platform::Point inWindow = window->convertPointFromScreen(fromOnScreen);
  const platform::Rect content = window->contentRectForFrameRect(window->frame());
  const platform::Point inContent{inWindow.x, inWindow.y - (content.minY() - window->frame().minY())};
  auto* table = dynamic_cast<platform::TableView*>(window->contentView()->hitTest(inContent));
  if (!table) return false;
  const int row = table->rowAtPoint(table->convertFromWindow(inWindow));
  auto item = table->beginDraggingRow(row, fromOnScreen);
  if (!item) return false;

  desktop_.setPointer(to);
  const platform::Point toOnScreen = platform::ScreenSpace::appKitFromGlobal(to, primary);
  const SimWindow* target = InputWorld::windowAt(desktop_, to);
  const bool local = target && target->ownerPid == own;
  const bool overApplication = target && !local && target->layer < platform::WindowLevel::mainMenu;
  // The target's entry may not survive what the end of the drag sets off.
  const pid_t targetPid = target ? target->ownerPid : 0;
  const int operation = table->endDraggingRow(toOnScreen, local, overApplication);
  if (operation != platform::DragOperation::copy) return false;
  OutboundWorld::shared().record(OutboundWorld::Drop{targetPid, item->data});
  return true;
}

}  // namespace sim
