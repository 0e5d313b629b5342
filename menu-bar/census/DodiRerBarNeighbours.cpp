#include "menu-bar/census/DodiRerBarNeighbours.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace DodiRerBarNeighbours {
namespace {

constexpr double kEdgeMarginPt = 0.5;
constexpr double kMinItemWidthPt = 1;
constexpr double kMaxItemWidthPt = 300;
constexpr double kArrowOffsetPt = 1;
constexpr double kArrowWidthMatchPt = 2;
constexpr double kStackLeadPt = 30;
constexpr double kMinStretchPt = 1;

// Doubled and rounded half away from zero: half-point steps as whole numbers.
long long halfPoints(double x) { return std::llround(x * 2); }

bool finite(const platform::Rect& r) {
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The items that can be bar items of that screen, each place once; the first of repeats stays.
// Frames with non-finite edges are dropped before anything is doubled or rounded.
std::vector<platform::Rect> cleaned(const std::vector<platform::Rect>& items, const platform::Rect& screen) {
  std::vector<platform::Rect> kept;
  std::set<std::string> seen;
  for (const auto& item : items) {
    if (!finite(item)) continue;
    if (item.width() < kMinItemWidthPt || item.width() > kMaxItemWidthPt) continue;
    if (!(item.minX() > screen.minX() + kEdgeMarginPt)) continue;
    if (!(item.maxX() <= screen.maxX() + kEdgeMarginPt)) continue;
    const std::string key = std::to_string(halfPoints(item.minX())) + " " + std::to_string(halfPoints(item.width()));
    if (!seen.insert(key).second) continue;
    kept.push_back(item);
  }
  return kept;
}

}  // namespace

std::optional<double> leftOfCover(const std::vector<platform::Rect>& items, double coverMinX,
                                  const platform::Rect& screen) {
  std::optional<double> left;
  for (const auto& item : items) {
    if (!(item.width() >= kMinItemWidthPt)) continue;
    if (!(item.minX() > screen.minX() + kEdgeMarginPt && item.minX() < coverMinX - kEdgeMarginPt)) continue;
    if (!left || item.minX() < *left) left = item.minX();
  }
  return left;
}

std::optional<Stretch> hiddenStretch(const std::vector<platform::Rect>& mainItems,
                                     const std::vector<platform::Rect>& awayItems, const platform::Rect& arrow,
                                     const platform::Rect& mainScreen, const platform::Rect& awayScreen,
                                     std::optional<double> notchRight) {
  const auto main = cleaned(mainItems, mainScreen);
  const auto away = cleaned(awayItems, awayScreen);

  // Items sharing a right edge to the half point are a stack (the system piles them there).
  std::map<long long, int> byRightEdge;
  for (const auto& item : main) ++byRightEdge[halfPoints(item.maxX())];
  std::optional<double> stackEdge;
  for (const auto& [key, count] : byRightEdge) {
    if (count >= 2) stackEdge = static_cast<double>(key) / 2;  // the map is ascending: the last wins
  }

  std::vector<platform::Rect> singles;
  for (const auto& item : main) {
    if (byRightEdge[halfPoints(item.maxX())] < 2) singles.push_back(item);
  }
  std::ranges::stable_sort(singles, [](const platform::Rect& a, const platform::Rect& b) { return a.minX() > b.minX(); });

  const auto k = static_cast<std::size_t>(std::ranges::count_if(
      away, [&](const platform::Rect& item) { return item.minX() > arrow.minX() + kArrowOffsetPt; }));

  double maxX = 0;
  if (singles.size() > k && std::abs(singles[k].width() - arrow.width()) <= kArrowWidthMatchPt) {
    maxX = singles[k].minX();
  } else if (stackEdge) {
    maxX = *stackEdge;
  } else {
    // Mirror the chevron's distance from its screen's right edge onto the covered screen.
    maxX = mainScreen.maxX() - (awayScreen.maxX() - arrow.minX());
  }

  std::optional<double> minX;
  const auto consider = [&minX](double x) {
    if (!minX || x < *minX) minX = x;
  };
  for (const auto& item : singles) {
    if (item.minX() < maxX - kEdgeMarginPt) consider(item.minX());
  }
  if (stackEdge && maxX >= *stackEdge) consider(*stackEdge - kStackLeadPt);
  if (!minX) return std::nullopt;
  if (notchRight && *notchRight > *minX) minX = *notchRight;
  if (!(maxX - *minX >= kMinStretchPt)) return std::nullopt;
  return Stretch{*minX, maxX};
}

}  // namespace DodiRerBarNeighbours
