#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Posted on the in-process notification centre, on the main queue, after displays were
// added, removed, moved or resized.
inline constexpr const char* kDidChangeScreenParametersNotification = "NSApplicationDidChangeScreenParametersNotification";

// One display as the program sees it. The frame is in AppKit space (bottom-left, y up).
struct Screen {
  std::optional<std::uint32_t> number;  // NSScreenNumber; some screens lack it
  Rect frame;
  Rect visibleFrame;
  double backingScaleFactor = 2;
  std::string uuid;
  std::string name;
  // The camera housing: the safe area's top inset (0 without a notch) and the x (AppKit,
  // like the frame) where the free bar area right of the notch begins.
  double safeAreaTopInset = 0;
  std::optional<double> notchRightEdge;
  ColorSpace colorSpace = ColorSpace::sRGB;
  // The menu bar's height: 24, or 33, 37 or 39 on a display with a notch.
  double barHeight = 24;
};

namespace Screens {
// In system order: the primary display first.
std::vector<Screen> all();
// The display that holds the origin of global space: the one with the menu bar.
std::uint32_t mainDisplayID();
// The main screen: the one that holds the key window, the screen with the menu bar when no
// window is key (or the key window is on none); none without displays. The first of `all`
// is the one with the menu bar.
std::optional<Screen> main();
// A display's bounds in global space (top-left, y down); none for an unknown display.
std::optional<Rect> displayBounds(std::uint32_t displayID);
// The displays a global rectangle touches, in system order, at most `maxDisplays`.
std::vector<std::uint32_t> displaysWithRect(const Rect& global, std::size_t maxDisplays);
// The display's UUID in text form; none when the display is unknown or has none.
std::optional<std::string> displayUUID(std::uint32_t displayID);
// Whether the display is the computer's own panel; false for an unknown display.
bool isBuiltin(std::uint32_t displayID);
}  // namespace Screens

}  // namespace platform
