#include "platform/sim/Driver.h"

#include "platform/ProcessInfo.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/DropWorld.h"

namespace sim {

std::vector<Driver::Drop> Driver::drops() const {
  std::vector<Drop> out;
  for (const auto& dropped : DropWorld::shared().drops()) out.push_back(Drop{dropped.targetPid, dropped.data});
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
  DropWorld::shared().record(DropWorld::Drop{targetPid, item->data});
  return true;
}

}  // namespace sim
