/*
 * Works out how tall and wide the rows panel is and where it goes, keeping no state between calls:
 * results follow from the arguments, plus font measurement for the width. The search for a next
 * row relies on the same selectable test that callers can query. Placement runs in two stages: a
 * wanted position taken from the anchor or the pointer's screen, then a clamp to one chosen
 * screen. Here y grows upward, so the panel's top is its bottom plus its height.
 */
#include "app/RowsPanelMath.h"

#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace RowsPanelMath {
namespace {

constexpr double kAnchorGap = 4;
constexpr double kScreenInset = 8;
constexpr double kNoAnchorDrop = 120;
constexpr double kProbeSlack = 40;
constexpr double kFallbackBarThickness = 24;

bool inRange(const std::vector<RowsDisplayRow>& rows, int index) {
  return index >= 0 && index < static_cast<int>(rows.size());
}

// Slack stretches only the top and bottom edges, so a point beside a screen does not match it.
// Where stretched frames overlap, the earlier screen in the list wins.
std::optional<platform::Screen> firstHolding(const std::vector<platform::Screen>& screens, platform::Point point,
                                             double slack = 0) {
  for (const auto& screen : screens) {
    const platform::Rect frame = platform::Rect::make(screen.frame.minX(), screen.frame.minY() - slack,
                                                      screen.frame.width(), screen.frame.height() + 2 * slack);
    if (frame.contains(point)) return screen;
  }
  return std::nullopt;
}

}  // namespace

double rowHeight(const std::vector<RowsDisplayRow>& rows, int index) {
  if (!inRange(rows, index)) return kRowHeight;
  const RowsPanelRow& row = rows[static_cast<std::size_t>(index)].row;
  if (row.isSeparator) return kSeparatorHeight;
  if (row.subtitle) return kSubtitleRowHeight;
  return kRowHeight;
}

bool isSelectable(const std::vector<RowsDisplayRow>& rows, int index) {
  if (!inRange(rows, index)) return false;
  const RowsPanelRow& row = rows[static_cast<std::size_t>(index)].row;
  return !row.isSeparator && !row.isDisabled;
}

std::optional<int> nextSelectable(const std::vector<RowsDisplayRow>& rows, int from, int step) {
  const int count = static_cast<int>(rows.size());
  int index = from;
  // The loop steps before it tests, so a negative start is moved just outside the list: with 5
  // rows and step -1 it becomes 5, and row 4 is tested first.
  if (index < 0) index = step > 0 ? -1 : count;
  for (index += step; index >= 0 && index < count; index += step) {
    if (isSelectable(rows, index)) return index;
  }
  return std::nullopt;
}

double contentWidth(const std::vector<RowsPanelRow>& rows, double min, double max, double sideInsets) {
  const platform::Font title = platform::TextLayout::systemFont(kTitleFontSize);
  const platform::Font subtitle = platform::TextLayout::systemFont(kSubtitleFontSize);
  double widest = 0;
  bool anyChecked = false;
  bool anySubmenu = false;
  for (const auto& row : rows) {
    anyChecked = anyChecked || row.isChecked;
    anySubmenu = anySubmenu || row.kind.isSubmenu();
    if (row.isSeparator) continue;
    widest = std::max(widest, platform::TextLayout::width(row.title, title));
    if (row.subtitle) widest = std::max(widest, platform::TextLayout::width(*row.subtitle, subtitle));
  }
  const double trailing = anyChecked ? 48 : anySubmenu ? 38 : 18;
  // With side insets of 10, a widest text of 100.2 and no checked or submenu row, this gives 10 +
  // 101 + 38 + 18 = 167.
  const double width = sideInsets + std::ceil(widest) + 38 + trailing;
  // The upper limit is applied last, so it wins if `min` exceeds `max`.
  return std::min(std::max(width, min), max);
}

double listHeight(int count, double lastBottom) {
  if (count <= 0) return kRowHeight;
  return lastBottom > 0 ? lastBottom : count * kRowHeight;
}

int rowsFitting(double budget, const std::vector<double>& rowBottoms) {
  if (rowBottoms.empty()) return 1;
  if (!(rowBottoms.front() > 0)) {
    const double rows = std::floor(budget / kRowHeight);
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. A budget of 100 gives floor(4.17) = 4 rows.
    return std::isfinite(rows) ? static_cast<int>(std::clamp(rows, 1.0, 1e6)) : 1;
  }
  int fitting = 0;
  for (std::size_t i = 0; i < rowBottoms.size() && fitting < kMaxVisibleRows; ++i) {
    // Bottoms are running positions, so the first one past the budget ends the count: 24, 62, 73
    // against 70 gives 2.
    if (rowBottoms[i] > budget) break;
    ++fitting;
  }
  return std::max(fitting, 1);
}

std::optional<platform::Screen> screenForPointer(const std::vector<platform::Screen>& screens,
                                                 const std::optional<platform::Screen>& main, platform::Point pointer) {
  if (auto holding = firstHolding(screens, pointer)) return holding;
  if (main) return main;
  if (!screens.empty()) return screens.front();
  return std::nullopt;
}

platform::Rect panelFrame(const PlacementInput& input) {
  const double width = input.size.width;
  const double height = input.size.height;
  const auto pointerScreen = screenForPointer(input.screens, input.mainScreen, input.pointer);
  double left = 0;
  double top = 0;
  bool replacedAtPointer = false;
  std::optional<platform::Point> probe;
  if (input.anchorRect) {
    platform::Rect anchor = *input.anchorRect;
    if (pointerScreen && !anchor.intersects(pointerScreen->frame)) {
      const double thickness = input.statusBarThickness > 0 ? input.statusBarThickness : kFallbackBarThickness;
      anchor = platform::Rect::make(input.pointer.x - anchor.width() / 2, pointerScreen->frame.maxY() - thickness,
                                    anchor.width(), anchor.height());
      replacedAtPointer = true;
    }
    left = anchor.midX() - width / 2;
    top = anchor.minY() - kAnchorGap;
    probe = platform::Point{anchor.midX(), anchor.minY()};
  } else if (pointerScreen) {
    left = pointerScreen->visibleFrame.midX() - width / 2;
    top = pointerScreen->visibleFrame.maxY() - kNoAnchorDrop;
    probe = platform::Point{left + width / 2, top + kAnchorGap};
  }
  const double bottom = top - height;

  std::optional<platform::Screen> target;
  if (replacedAtPointer) {
    target = pointerScreen;
  } else if (probe) {
    target = firstHolding(input.screens, *probe);
    // The exact frames are tried first, so that slack cannot hand the probe to a vertically
    // neighbouring screen that comes earlier in the list.
    if (!target) target = firstHolding(input.screens, *probe, kProbeSlack);
    if (!target) target = input.anchorWindowScreen;
    if (!target) target = pointerScreen;
  }
  if (!target) return platform::Rect::make(left, bottom, width, height);
  const platform::Rect visible = target->visibleFrame;
  // The upper bound is applied last here and for y: a panel too large for the screen keeps its
  // right and top edges inside and spills out at the left and bottom.
  const double x = std::min(std::max(left, visible.minX() + kScreenInset), visible.maxX() - width - kScreenInset);
  const double y = std::min(std::max(bottom, visible.minY() + kScreenInset), visible.maxY() - height - kScreenInset);
  return platform::Rect::make(x, y, width, height);
}

}  // namespace RowsPanelMath
