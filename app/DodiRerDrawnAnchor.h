#pragma once

#include "platform/Geometry.h"
#include "platform/Screen.h"

#include <functional>
#include <map>
#include <optional>

namespace platform {
class StatusButton;
class View;
}  // namespace platform

// Where each of the program's own status buttons is drawn while the packed cover hides the
// real ones, so every panel and popover opens under the icon the user sees. Also sends a panel
// to the display the user clicked on. Process-wide; main thread only.
namespace DodiRerDrawnAnchor {

// Replaces the drawn rectangles (global points), keyed by button identity.
void publish(const std::map<const platform::StatusButton*, platform::Rect>& rects);
// Forgets every drawn rectangle and anchor window, and withdraws the broadcast of other
// applications' drawn icons.
void clear();
// Where a panel opened from `button` should hang, in global points; none means the button's
// own window frame.
std::optional<platform::Rect> openRect(const platform::StatusButton* button);
// The display a panel opened from `button` belongs on.
std::optional<platform::Screen> screen(const platform::StatusButton* button);

struct PopoverAnchor {
  platform::View* view = nullptr;
  platform::Rect rect;  // in `view`'s coordinates
};
// What a popover opened from `button` is shown relative to.
PopoverAnchor popoverAnchor(platform::StatusButton& button);

// Installed by the menu-bar library: withdraws the broadcast of other applications' drawn
// icons when the anchors are cleared (the app library cannot reach it directly).
void setClearBroadcastHook(std::function<void()> hook);

}  // namespace DodiRerDrawnAnchor
