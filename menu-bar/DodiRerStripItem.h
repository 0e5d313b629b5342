#pragma once

#include "platform/Geometry.h"
#include "platform/Icon.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class StatusItem;
struct Event;
}  // namespace platform

// One status item that draws several slots side by side, each with its own tooltip and click.
// Placeholder: slots share the item's width equally; drawing them belongs to the menu-bar feature.
class DodiRerStripItem {
 public:
  struct Slot {
    std::string id;
    std::optional<platform::Icon> image;
    std::string tooltip;
    // True for a secondary click (right button, or Control held); the slot's screen rectangle.
    std::function<void(bool, platform::Rect)> onClick;
  };

  static constexpr double kSlotWidth = 22;

  // Creates the status item under `autosaveName`.
  explicit DodiRerStripItem(const std::string& autosaveName);
  ~DodiRerStripItem();

  std::unique_ptr<platform::StatusItem> item;
  std::vector<Slot> slots;
  double gap = 7;

  void rebuild();
  // The slot's rectangle on screen (AppKit space); none when the item is hidden, has no
  // button or window, or no slot has that id.
  std::optional<platform::Rect> anchorRect(const std::string& slotID) const;

  int rebuildCountForTesting() const { return rebuilds_; }

 private:
  void clicked(const platform::Event& event);
  int rebuilds_ = 0;
};
