#pragma once

#include "platform/Geometry.h"
#include "platform/WeakRef.h"

#include <string>

namespace platform {
class StatusButton;
class StatusItem;
}  // namespace platform

// One of our status items by its base autosave name.
struct OwnStatusItem {
  std::string id;
  platform::StatusItem* item = nullptr;
};

// One of our status buttons with its frame in global points (top-left, y down), labelled for
// messages to the user.
struct OwnButtonFrame {
  std::string label;
  platform::StatusButton* button = nullptr;
  platform::Rect frame;
};

// An item shrunk to make room for an item out of the system's overflow, with the length it
// had; held through its button, so an item taken off the bar meanwhile reads as gone.
struct ShrunkOwnItem {
  platform::WeakRef<platform::StatusButton> button;
  double length = 0;
};
