#pragma once

#include "app/RowsPanelRow.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"

#include <optional>
#include <vector>

// The rows panel's sizes and placement, from values only.
namespace RowsPanelMath {
constexpr double kRowHeight = 24;
constexpr double kSubtitleRowHeight = 38;
constexpr double kSeparatorHeight = 11;
constexpr int kMaxVisibleRows = 40;
constexpr double kTitleFontSize = 13;
constexpr double kSubtitleFontSize = 11;

// Separators 11, rows with a subtitle (even an empty one) 38, the rest (and any index out of
// range) 24.
double rowHeight(const std::vector<RowsDisplayRow>& rows, int index);
// In range, not a separator and not disabled.
bool isSelectable(const std::vector<RowsDisplayRow>& rows, int index);
// The nearest selectable row after `from` (step 1) or before it (step -1); `from` -1 starts
// at the top going down and at the bottom going up. None at the end: there is no wrap-around.
std::optional<int> nextSelectable(const std::vector<RowsDisplayRow>& rows, int from, int step);

// The panel width for its rows: the widest title (13 pt) or subtitle (11 pt) of the rows that
// are no separators, plus the side insets, 38 and a trailing allowance (48 with a checked row,
// else 38 with a submenu row, else 18), kept between `min` and `max`.
double contentWidth(const std::vector<RowsPanelRow>& rows, double min, double max, double sideInsets);

// The list height down to the bottom edge `lastBottom` of the last row shown: `count` × 24 when
// that edge is not positive, and 24 for an empty list.
double listHeight(int count, double lastBottom);
// How many leading rows fit a height budget, given each row's bottom edge (at most 40, at
// least 1; 1 without rows; budget / 24 when the first bottom is not positive).
int rowsFitting(double budget, const std::vector<double>& rowBottoms);

// The first screen whose frame holds the pointer, else `main` (the key window's screen), else
// the first screen.
std::optional<platform::Screen> screenForPointer(const std::vector<platform::Screen>& screens,
                                                 const std::optional<platform::Screen>& main, platform::Point pointer);

struct PlacementInput {
  platform::Size size;
  std::vector<platform::Screen> screens;
  std::optional<platform::Screen> mainScreen;  // the key window's screen
  platform::Point pointer;                     // AppKit screen space
  // The rectangle the panel hangs from when the anchor button is in a window.
  std::optional<platform::Rect> anchorRect;
  std::optional<platform::Screen> anchorWindowScreen;
  double statusBarThickness = 0;  // 0: the bar reports none
};
// The panel's frame: centred under the anchor 4 pt below it (under a stand-in at the pointer
// when the anchor is on another screen), or centred 120 pt below the top of the pointer's
// screen without one; kept 8 pt inside the target screen's visible frame.
platform::Rect panelFrame(const PlacementInput& input);
}  // namespace RowsPanelMath
