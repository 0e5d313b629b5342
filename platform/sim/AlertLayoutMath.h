#pragma once

#include "platform/Geometry.h"

#include <limits>
#include <vector>

// Where the parts of a system alert go: the message and informative texts in one column at
// the top, the accessory view under them, and the buttons in a row along the bottom, flush
// right, the first (the default) rightmost and each next one to the left of the one before.
// Frames are in the alert's content space (bottom-left, y up).
namespace sim::AlertLayoutMath {

inline constexpr double kMargin = 20;
inline constexpr double kMinimumWidth = 420;
inline constexpr double kTextGap = 6;
inline constexpr double kAccessoryGap = 14;
inline constexpr double kButtonsGap = 20;
inline constexpr double kButtonHeight = 21;
inline constexpr double kButtonSpacing = 12;
inline constexpr double kMinimumButtonWidth = 80;

// Scrolled texts keep at least this much room however crowded the alert is.
inline constexpr double kMinimumScrolledHeight = 60;

struct Frames {
  platform::Size content;
  platform::Rect message;
  platform::Rect informative;  // empty height when there is no informative text
  platform::Rect accessory;    // empty when there is none
  std::vector<platform::Rect> buttons;
  // The texts were too tall for the bound: `message` holds both, to be scrolled, and
  // `informative` is empty.
  bool textsScroll = false;
};

// The alert's width: wide enough for its row of buttons and its accessory view, at least the
// system's minimum, at most `widest` (the display's width less a margin).
double width(const std::vector<double>& buttonWidths, double accessoryWidth, double widest);
// A button's width for its title's width: padded, and at least the system's minimum.
double buttonWidth(double intrinsicWidth);
// The frames for texts of the measured heights (at the text column's width, `width` less
// both margins); buttons wider than the row keep their order and run past its left edge.
// The alert is at most `tallest` high (the screen's room for it), as the system's is: texts
// taller than that leaves them go together into one scrolled area of the room left (never less
// than `kMinimumScrolledHeight`).
Frames layOut(double width, double messageHeight, double informativeHeight, platform::Size accessory,
              const std::vector<double>& buttonWidths,
              double tallest = std::numeric_limits<double>::infinity());

}  // namespace sim::AlertLayoutMath
