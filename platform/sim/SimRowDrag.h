#pragma once

#include "platform/Geometry.h"
#include "platform/Event.h"
#include "platform/PasteboardItem.h"
#include "platform/View.h"
#include "platform/WeakRef.h"

#include <optional>

namespace platform {
class TableView;
}  // namespace platform

namespace sim {

class Desktop;

// A table row dragged out of one of the program's windows: what the table offers and where it
// came from. Main thread.
struct RowDrag {
  platform::WeakRef<platform::View> table;
  platform::PasteboardItem item;
};

// Starts dragging the row of the program's table under `from` (global space); none when no
// table row there can be dragged.
std::optional<RowDrag> beginRowDrag(Desktop& desktop, platform::Point from);
// Drops it at `to`: another application's window takes a copy the table offers; the program's
// own windows and the bare desktop take nothing. True when it was taken (the drop is recorded).
bool endRowDrag(Desktop& desktop, RowDrag& drag, platform::Point to);

// The hand's drags of table rows from the button events that came through: a press on a row
// that moves a few points with the button held starts a drag, the release drops it. True when
// the event belonged to such a drag and goes no further.
bool handDragsRow(Desktop& desktop, const platform::SystemEvent& event);

}  // namespace sim
