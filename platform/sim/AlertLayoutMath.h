#pragma once

#include "platform/Geometry.h"

#include <limits>
#include <vector>

// Where the parts of a system alert go, as the system lays its alerts out since its narrow,
// single-column look: the program's icon centred at the top, the bold message and the
// informative text centred under it, the accessory view under them, and the buttons at the
// foot across the column. One button takes the whole column; two stand side by side, the
// first (the default) on the right, while each title fits half the column; three or more, or
// two that do not fit, stack down the column with the default on top. Frames are in the
// alert's content space (bottom-left, y up).
namespace sim::AlertLayoutMath {

inline constexpr double kMargin = 20;
// The system's narrow alert; an accessory view or a button that needs more widens it.
inline constexpr double kMinimumWidth = 260;
inline constexpr double kIconSide = 64;
inline constexpr double kIconGap = 12;
inline constexpr double kTextGap = 6;
inline constexpr double kAccessoryGap = 14;
inline constexpr double kButtonsGap = 20;
inline constexpr double kButtonHeight = 21;
inline constexpr double kButtonSpacing = 12;  // between two buttons side by side
inline constexpr double kStackSpacing = 8;    // between stacked buttons
inline constexpr double kMinimumButtonWidth = 80;

// Scrolled texts keep at least this much room however crowded the alert is.
inline constexpr double kMinimumScrolledHeight = 60;

struct Frames {
  platform::Size content;
  platform::Rect icon;
  platform::Rect message;
  platform::Rect informative;  // empty height when there is no informative text
  platform::Rect accessory;    // empty when there is none
  std::vector<platform::Rect> buttons;  // in the alert's order: the default first
  bool buttonsStacked = false;
  // The texts were too tall for the bound: `message` holds both, to be scrolled, and
  // `informative` is empty.
  bool textsScroll = false;
};

// The alert's width: the system's narrow one, or as wide as its widest button or its accessory
// view needs with the margins, at most `widest` (the display's width less a margin).
double width(const std::vector<double>& buttonWidths, double accessoryWidth, double widest);
// A button's width for its title's width: padded, and at least the system's minimum.
double buttonWidth(double intrinsicWidth);
// Whether buttons of these widths stack down a column of `column` points.
bool stacksButtons(double column, const std::vector<double>& buttonWidths);
// The frames for texts of the measured heights (at the text column's width, `width` less
// both margins). The alert is at most `tallest` high (the screen's room for it), as the
// system's is: texts taller than that leaves them go together into one scrolled area of the
// room left (never less than `kMinimumScrolledHeight`).
Frames layOut(double width, double messageHeight, double informativeHeight, platform::Size accessory,
              const std::vector<double>& buttonWidths,
              double tallest = std::numeric_limits<double>::infinity());

// A file panel's buttons: a row along the foot of a panel `width` wide, flush right, the first
// rightmost and each next one to the left of the one before.
std::vector<platform::Rect> flushRightRow(double width, const std::vector<double>& buttonWidths);

}  // namespace sim::AlertLayoutMath
