#include "launch/own-icons/PileRoomShrink.h"

#include "launch/own-icons/OwnIconLayoutLogic.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

#include <utility>

PileRoomShrink::PileRoomShrink(Needs needs) : needs_(std::move(needs)) {}

bool PileRoomShrink::shrink(bool shrink) {
  if (shrink) {
    if (!lengthsBefore_.empty()) return true;
    for (const auto& own : needs_.ownStatusItems()) {
      // The chevron stays: the user needs it to get the bar back.
      if (own.id == OwnIconLayoutLogic::kControlID || !own.item->button() || own.item->length() == 0) continue;
      lengthsBefore_.push_back(ShrunkOwnItem{own.item->button(), own.item->length()});
      own.item->setLength(0);
    }
    return !lengthsBefore_.empty();
  }
  for (const auto& shrunk : lengthsBefore_) {
    platform::StatusButton* button = shrunk.button.get();
    platform::StatusItem* item = button ? button->statusItem() : nullptr;
    // An item the user resized meanwhile keeps its new length; one taken off the bar is gone.
    if (item && item->length() == 0) item->setLength(shrunk.length);
  }
  lengthsBefore_.clear();
  return true;
}
