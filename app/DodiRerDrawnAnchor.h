#pragma once

#include "platform/Geometry.h"
#include "platform/Screen.h"

#include <functional>
#include <map>
#include <optional>

namespace platform {
class StatusButton;
class View;
class Window;
}  // namespace platform

// Where each of the program's own status buttons is drawn while the packed cover hides the
// real ones, so every panel and popover opens under the icon the user sees. Also sends a panel
// to the display the user clicked on. Buttons are known by identity only: nothing here keeps
// one alive. Rectangles are AppKit screen space. Process-wide; main thread only.
namespace DodiRerDrawnAnchor {

// Replaces the drawn rectangles, keyed by button identity; moves the anchor windows of buttons
// still drawn and takes the others down. Makes no anchor window.
void publish(const std::map<const platform::StatusButton*, platform::Rect>& rects);
// Forgets every drawn rectangle and anchor window, and withdraws the broadcast of other
// applications' drawn icons.
void clear();
// Where the cover draws `button`, when it does.
std::optional<platform::Rect> drawnRect(const platform::View* button);
// Where a panel opened from `button` should hang: its drawn rectangle, moved to the top of the
// clicked display when a mouse click on another display opened it. None means the caller hangs
// the panel at the button as usual.
std::optional<platform::Rect> openRect(const platform::View* button);
// The display a panel opened from `button` belongs on: the one that meets `openRect`, else the
// one of the button's window.
std::optional<platform::Screen> screen(const platform::View* button);

// Both answers a panel opened from `button` asks for, taken at the same moment.
struct Placement {
  std::optional<platform::Rect> openRect;
  std::optional<platform::Screen> screen;
};
Placement placement(const platform::View* button);

struct PopoverAnchor {
  platform::View* view = nullptr;
  platform::Rect rect;  // in `view`'s coordinates
};
// What a popover opened from `button` is shown relative to: the button itself, or the content of
// an invisible window put where the button is seen.
PopoverAnchor popoverAnchor(platform::View& button);

// Installed by the menu-bar library: withdraws the broadcast of other applications' drawn
// icons when the anchors are cleared (the app library cannot reach it directly).
void setClearBroadcastHook(std::function<void()> hook);

// The anchor window made for `button`, if any.
platform::Window* anchorWindowForTesting(const platform::View* button);
std::size_t anchorWindowCountForTesting();

}  // namespace DodiRerDrawnAnchor
