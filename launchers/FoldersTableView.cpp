#include "launchers/FoldersTableView.h"

#include "platform/Event.h"

void FoldersTableView::updateTrackingAreas() {
  TableView::updateTrackingAreas();
  if (hoverArea) removeTrackingArea(*hoverArea);
  hoverArea = addTrackingArea(platform::Rect{}, platform::TrackingOption::mouseMoved | platform::TrackingOption::activeAlways |
                                                     platform::TrackingOption::inVisibleRect);
}

void FoldersTableView::mouseMoved(const platform::Event& event) {
  if (!onHoverRow) return;
  onHoverRow(rowAtPoint(convertFromWindow(event.locationInWindow)));
}
