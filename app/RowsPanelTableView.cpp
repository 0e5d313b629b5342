/*
 * Turns pointer events over the table into hover callbacks, each skipped while unset.
 */
#include "app/RowsPanelTableView.h"

#include "platform/Event.h"

void RowsPanelTableView::updateTrackingAreas() {
  // The old area goes first, so that repeated updates leave one area; 0 means none was added yet.
  if (hoverArea_ != 0) removeTrackingArea(hoverArea_);
  namespace option = platform::TrackingOption;
  hoverArea_ = addTrackingArea(visibleRect(), option::mouseEnteredAndExited | option::mouseMoved | option::activeAlways |
                                                  option::inVisibleRect);
}

void RowsPanelTableView::mouseMoved(const platform::Event& event) {
  if (onHoverRow) onHoverRow(rowAtPoint(convertFromWindow(event.locationInWindow)));
}

void RowsPanelTableView::mouseExited(const platform::Event&) {
  if (onHoverExit) onHoverExit();
}
