#pragma once

#include "platform/Event.h"
#include "platform/Geometry.h"

#include <optional>

namespace platform {
class View;
class Window;
}  // namespace platform

// Keeps a panel that hangs from a status-item button from reopening on the very click that
// closed it: the outside-click handler records the click and the strip of the bar above the
// anchor; the button's open action then asks whether this is that same click (within 0.75 s
// and inside the strip). Coordinates are AppKit screen space. Main thread only.
struct AnchorDismissGuard {
  static constexpr double kWindow = 0.75;

  struct Record {
    double at = 0;  // the dismissing click's time stamp (event clock)
    platform::Rect zone;
  };
  std::optional<Record> record;

  // `anchor` is the button the panel hangs from (none, or one in no window, clears the record);
  // `rect` the anchor rectangle the owner opened under, when it used one.
  void recordDismiss(const platform::View* anchor, std::optional<platform::Rect> rect, platform::Point point,
                     double timestamp);
  // Consumes the record; true when the application's current event is the recorded click.
  [[nodiscard]] bool shouldSwallowOpen();

  // A point lies in a rectangle with its left and both horizontal edges in, its right edge out.
  static bool liesIn(platform::Point point, const platform::Rect& rect);

 private:
  static std::optional<platform::Point> clickPoint(const std::optional<platform::Event>& event);
  static std::optional<platform::Rect> hitZone(const platform::Rect& span, platform::Point point,
                                               const platform::Window* anchorWindow);
};
