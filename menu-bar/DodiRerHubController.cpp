/*
 * Puts the hub's status item in the system bar for as long as the controller lives and passes
 * clicks on to a callback. Separate free functions count the icons lost behind a notch and turn
 * that count, or a placement status, into a sentence; an empty string means there is nothing to
 * say.
 */
#include "menu-bar/DodiRerHubController.h"

#include "app/StatusIconGlyph.h"
#include "app/StatusItemPositions.h"
#include "platform/Menu.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

DodiRerHubController::DodiRerHubController() {
  statusItem = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem->setAutosaveName(StatusItemPositions::liveName("Tarnfold.hub"));
  if (auto* button = statusItem->button()) {
    button->setImage(StatusIconGlyph::hubIcon(16));
    button->setAction([this](const platform::Event&) {
      // The callback is looked up at each click, so it may be set or replaced after construction.
      if (onButtonClick) onButtonClick();
    });
  }
}

DodiRerHubController::~DodiRerHubController() {
  if (statusItem) platform::StatusBar::system().removeStatusItem(*statusItem);
}

DodiRerOverflowStatus dodiRerOverflow(const std::vector<double>& itemMidXs, bool notched, double notchRightEdge,
                                      double margin) {
  if (!notched) return {};
  int hidden = 0;
  // The edge itself counts as hidden. With the notch ending at 800 and a margin of 10, midpoints
  // 790, 810 and 811 give 2.
  for (double midX : itemMidXs) hidden += midX <= notchRightEdge + margin ? 1 : 0;
  return {true, hidden};
}

std::string overflowSuggestionText(int hiddenCount) {
  if (hiddenCount < 1) return "";
  if (hiddenCount == 1) return "1 menu-bar icon is hidden behind the notch.";
  return std::to_string(hiddenCount) + " menu-bar icons are hidden behind the notch.";
}

std::string hubPlacementStatusText(const HubPlacementStatus& status) {
  switch (status.kind) {
    case HubPlacementStatus::Kind::clear:
      return "All Quorvel icons sit right of the │ - “Hide” will tuck other apps’ icons.";
    case HubPlacementStatus::Kind::unreadable:
      return "";
    case HubPlacementStatus::Kind::blocked:
      return "";  // the blocked sentence comes with the hub's texts
  }
  return "";
}
