/*
 * Turns pointer events on the table into row numbers and hands them to the owner's callbacks, each
 * called only when set. Event places come in window coordinates and are converted before the row
 * lookup.
 */
#include "clipboard/ClipboardTableView.h"

#include "platform/Event.h"

void ClipboardTableView::updateTrackingAreas() {
  // Zero means no area has been added yet; the old one goes first, so repeated calls do not pile
  // areas up.
  if (hoverArea_ != 0) removeTrackingArea(hoverArea_);
  namespace option = platform::TrackingOption;
  hoverArea_ = addTrackingArea(platform::Rect{}, option::mouseEnteredAndExited | option::mouseMoved |
                                                     option::activeAlways | option::inVisibleRect);
}

void ClipboardTableView::mouseMoved(const platform::Event& event) {
  if (onHoverRow) onHoverRow(rowAtPoint(convertFromWindow(event.locationInWindow)));
}

void ClipboardTableView::mouseExited(const platform::Event&) {
  if (onHoverExit) onHoverExit();
}

std::unique_ptr<platform::Menu> ClipboardTableView::menuFor(const platform::Event& event) {
  const int row = rowAtPoint(convertFromWindow(event.locationInWindow));
  if (row < 0 || !contextMenuForRow) return nullptr;
  return contextMenuForRow(row);
}

void ClipboardTableView::mouseUp(const platform::Event& event) {
  // Looked up before the base class handles the click, so that handling cannot change which row is
  // reported.
  const int row = rowAtPoint(convertFromWindow(event.locationInWindow));
  TableView::mouseUp(event);
  if (event.clickCount >= 2 && onDoubleClick) onDoubleClick(row);
}

void ClipboardTableView::rightMouseDown(const platform::Event& event) {
  auto menu = menuFor(event);
  if (!menu) return;
  popUpContextMenu(*menu, event);
}
