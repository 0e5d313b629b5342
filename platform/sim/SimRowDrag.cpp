/*
 * Turns left-button events into drags of table rows. handDragsRow keeps one press between events;
 * once it has moved far enough, beginRowDrag looks for a row where the press began, and the
 * release passes the result to endRowDrag, which lets the table finish and records a drop only for
 * a copy. Points arrive in global space and are converted to screen space with the first display's
 * height before the table sees them.
 */
#include "platform/sim/SimRowDrag.h"

#include "platform/ProcessInfo.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DropWorld.h"
#include "platform/sim/InputWorld.h"

#include <cmath>
#include <utility>

namespace sim {
namespace {

using platform::EventType;
using platform::Point;

// A press moves this far with the button held before it becomes a drag, as the system's do.
constexpr double kDragThreshold = 3;

double primaryHeight(Desktop& desktop) {
  return desktop.displays().empty() ? 0 : desktop.displays().front().frame.height();
}

// The hand's press and the drag it became, between a left press and its release.
struct HandPress {
  Point from;
  bool dragging = false;
  std::optional<RowDrag> row{};
};

std::optional<HandPress>& handPress() {
  static std::optional<HandPress> press;
  return press;
}

}  // namespace

std::optional<RowDrag> beginRowDrag(Desktop& desktop, Point from) {
  const SimWindow* source = InputWorld::windowAt(desktop, from);
  if (!source || source->ownerPid != platform::ProcessInfo::processIdentifier()) return std::nullopt;
  platform::Window* window = platform::Window::withNumber(source->number);
  if (!window || !window->contentView()) return std::nullopt;
  const Point fromOnScreen = platform::ScreenSpace::appKitFromGlobal(from, primaryHeight(desktop));
  const Point inWindow = window->convertPointFromScreen(fromOnScreen);
  const platform::Rect content = window->contentRectForFrameRect(window->frame());
  // The hit test takes a point in the content, so the part of the frame below the content comes
  // off: with the content at minY 110 in a frame at minY 100, a window y of 50 becomes 40. The row
  // lookup below starts from the window point instead.
  const Point inContent{inWindow.x, inWindow.y - (content.minY() - window->frame().minY())};
  auto* table = dynamic_cast<platform::TableView*>(window->contentView()->hitTest(inContent));
  if (!table) return std::nullopt;
  const int row = table->rowAtPoint(table->convertFromWindow(inWindow));
  auto item = table->beginDraggingRow(row, fromOnScreen);
  if (!item) return std::nullopt;
  return RowDrag{table, std::move(*item)};
}

bool endRowDrag(Desktop& desktop, RowDrag& drag, Point to) {
  auto* table = static_cast<platform::TableView*>(drag.table.get());
  if (!table) return false;
  desktop.setPointer(to);
  const Point toOnScreen = platform::ScreenSpace::appKitFromGlobal(to, primaryHeight(desktop));
  const SimWindow* target = InputWorld::windowAt(desktop, to);
  const pid_t own = platform::ProcessInfo::processIdentifier();
  const bool local = target && target->ownerPid == own;
  const bool overApplication = target && !local && target->layer < platform::WindowLevel::mainMenu;
  // The target's entry may not survive what the end of the drag sets off.
  const pid_t targetPid = target ? target->ownerPid : 0;
  const int operation = table->endDraggingRow(toOnScreen, local, overApplication);
  if (operation != platform::DragOperation::copy) return false;
  DropWorld::shared().record(DropWorld::Drop{targetPid, drag.item.data});
  return true;
}

bool handDragsRow(Desktop& desktop, const platform::SystemEvent& event) {
  std::optional<HandPress>& press = handPress();
  switch (static_cast<EventType>(event.type)) {
    case EventType::leftMouseDown:
      press = HandPress{event.location};
      return false;
    case EventType::leftMouseDragged:
      if (!press) return false;
      if (!press->dragging) {
        // Straight-line distance: 2 across and 2 down is about 2.83 and starts nothing, 3 across
        // is enough.
        if (std::hypot(event.location.x - press->from.x, event.location.y - press->from.y) < kDragThreshold) return false;
        press->dragging = true;
        // Searched once for each press, from where it began. If no row is there, dragging stays
        // true with row empty, so later moves pass through without another search.
        press->row = beginRowDrag(desktop, press->from);
      }
      return press->row.has_value();
    case EventType::leftMouseUp: {
      // Empties the stored press before the drop runs, so whatever the drop sets off finds no
      // press in progress.
      auto ended = std::exchange(press, std::nullopt);
      if (!ended || !ended->row) return false;
      (void)endRowDrag(desktop, *ended->row, event.location);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace sim
