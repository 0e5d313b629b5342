// The window server's Command-drag of a status item, from the hand's or posted events.

#include "platform/Event.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/InputWorld.h"

namespace sim {
namespace {

using platform::EventType;

// The status item whose window is `number`: one of the program's own, or another process's
// that the bar world lists itself. The overflow arrow does not move.
std::optional<std::uint64_t> itemWithWindow(Desktop& desktop, std::int64_t number) {
  if (number <= 0) return std::nullopt;
  BarWorld& bar = desktop.bar();
  for (const SimStatusItem& item : bar.items()) {
    if (item.windowNumber == static_cast<std::uint32_t>(number) && item.visible) {
      if (item.overflowArrow) return std::nullopt;
      return item.id;
    }
  }
  const auto system = bar.systemWindow(static_cast<std::uint32_t>(number));
  if (!system || system->role != SystemWindowRole::statusItem) return std::nullopt;
  const SimStatusItem* item = bar.item(system->itemId);
  if (!item || item->overflowArrow) return std::nullopt;
  return item->id;
}

bool commandHeld(const platform::SystemEvent& event) { return (event.flags & platform::ModifierFlag::command) != 0; }

}  // namespace

bool windowServerTakesCommandDrag(Desktop& desktop, const platform::SystemEvent& event) {
  std::optional<std::uint64_t>& dragging = InputWorld::shared().commandDragItem();
  const auto type = static_cast<EventType>(event.type);
  BarWorld& bar = desktop.bar();
  if (dragging) {
    if (type == EventType::leftMouseDragged) {
      // The icon follows the pointer; its slot stays open until the drop.
      bar.setHeldItem(HeldItem{*dragging, event.location});
      return true;
    }
    if (type != EventType::leftMouseUp) return false;
    const std::uint64_t item = *dragging;
    dragging.reset();
    bar.setHeldItem(std::nullopt);
    (void)Driver(desktop).commandDrag(item, event.location.x);
    return true;
  }
  // The user's Command presses on an item and the program's own posted ones alike.
  if (type != EventType::leftMouseDown || !commandHeld(event)) return false;
  const auto item = itemWithWindow(desktop, event.windowUnderPointer);
  if (!item) return false;
  dragging = *item;
  bar.setHeldItem(HeldItem{*item, event.location});
  return true;
}

}  // namespace sim
