#include "menu-bar/packed/DodiRerTightPlan.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace DodiRerTightPlan {

namespace {

bool inkAt(const std::vector<bool>& mask, long column) {
  return column >= 0 && column < static_cast<long>(mask.size()) && mask[static_cast<std::size_t>(column)];
}

// Pixel values from points, clamped so that odd inputs cannot overflow the conversion.
long toColumn(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<long>(std::clamp(value, -1e12, 1e12));
}

std::vector<std::size_t> orderBy(std::size_t count, auto key) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  return order;
}

}  // namespace

double inkWidth(const Item& item) { return item.box.width() - item.faintLeft - item.faintRight; }

std::optional<Plan> plan(const std::vector<Item>& items, double capPt, double quantumPt,
                         const std::optional<Spacing>& reference) {
  if (items.empty()) return std::nullopt;
  std::vector<Item> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) { return a.box.minX() < b.box.minX(); });
  const double cap = std::isnan(capPt) ? 2 : std::clamp(capPt, 2.0, 16.0);
  const double quantum = quantumPt >= 0 ? quantumPt : 0;

  std::vector<platform::Rect> dest(sorted.size());
  dest.back() = sorted.back().box;
  for (std::size_t i = sorted.size() - 1; i-- > 0;) {
    const Item& left = sorted[i];
    const Item& right = sorted[i + 1];
    const double ink = (right.box.minX() + right.faintLeft) - (left.box.maxX() - left.faintRight);
    double gap = std::min(cap, ink);
    if (reference && left.key && right.key) {
      const auto neighbour = reference->rightOf.find(*left.key);
      const auto leftWidth = reference->widths.find(*left.key);
      const auto rightWidth = reference->widths.find(*right.key);
      if (neighbour != reference->rightOf.end() && neighbour->second.key == *right.key &&
          leftWidth != reference->widths.end() && rightWidth != reference->widths.end() &&
          std::abs(leftWidth->second - inkWidth(left)) <= 1.5 && std::abs(rightWidth->second - inkWidth(right)) <= 1.5) {
        // Keeps the distance between the ink centres the previous plan drew.
        const double g = neighbour->second.gapPt + (leftWidth->second - inkWidth(left)) / 2 +
                         (rightWidth->second - inkWidth(right)) / 2;
        gap = g >= 0 ? std::min(g, ink) : std::min(0.0, ink);
      }
    }
    if (quantum > 0) gap = std::round(gap / quantum) * quantum;
    const double x = (dest[i + 1].minX() + right.faintLeft - gap) - (left.box.width() - left.faintRight);
    dest[i] = platform::Rect::make(x, left.box.minY(), left.box.width(), left.box.height());
  }

  Plan result;
  const double rightmost = sorted.back().box.maxX();
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    result.placements.push_back(Placement{sorted[i].id, sorted[i].box, dest[i]});
    result.worstOffsetPt = std::max(result.worstOffsetPt, dest[i].minX() - sorted[i].box.minX());
  }
  result.spanBeforePt = rightmost - sorted.front().box.minX();
  result.spanAfterPt = rightmost - dest.front().minX();
  return result;
}

Spacing spacing(const Plan& plan, const std::vector<Item>& items) {
  std::unordered_map<std::string, const Item*> byID;
  for (const Item& item : items) byID.try_emplace(item.id, &item);
  const auto order =
      orderBy(plan.placements.size(), [&](std::size_t i) { return plan.placements[i].dest.minX(); });
  Spacing result;
  std::optional<std::string> previousKey;
  double previousInkRight = 0;
  for (std::size_t index : order) {
    const Placement& placement = plan.placements[index];
    const auto found = byID.find(placement.id);
    if (found == byID.end() || !found->second->key) {
      previousKey.reset();
      continue;
    }
    const Item& item = *found->second;
    result.widths[*item.key] = inkWidth(item);
    if (previousKey) {
      result.rightOf[*previousKey] =
          Spacing::Neighbour{*item.key, placement.dest.minX() + item.faintLeft - previousInkRight};
    }
    previousKey = *item.key;
    previousInkRight = placement.dest.maxX() - item.faintRight;
  }
  return result;
}

std::optional<std::string> hit(double x, const std::vector<Placement>& placements) {
  if (placements.empty() || x < placements.front().dest.minX() || x >= placements.back().dest.maxX()) {
    return std::nullopt;
  }
  for (std::size_t k = 0; k < placements.size(); ++k) {
    const auto& dest = placements[k].dest;
    const double lower = k == 0 ? dest.minX() : (placements[k - 1].dest.maxX() + dest.minX()) / 2;
    const double upper = k + 1 == placements.size() ? dest.maxX() : (dest.maxX() + placements[k + 1].dest.minX()) / 2;
    if (x >= lower && x < upper) return placements[k].id;
  }
  return std::nullopt;
}

std::vector<Placement> barTall(const std::vector<Placement>& placements, double barMinY, double barHeight) {
  std::vector<Placement> result = placements;
  for (Placement& placement : result) {
    placement.source = platform::Rect::make(placement.source.minX(), barMinY, placement.source.width(), barHeight);
    placement.dest = platform::Rect::make(placement.dest.minX(), barMinY, placement.dest.width(), barHeight);
  }
  return result;
}

std::vector<std::optional<int>> fitShifts(const std::vector<Placement>& placements, const std::vector<bool>& inkColumns,
                                          double originX, double scale, double maxShiftPt) {
  std::vector<std::optional<int>> result(placements.size());
  if (!(scale > 0)) return result;
  const long reach = std::max(1L, toColumn(std::round(std::clamp(maxShiftPt * scale, -1e6, 1e6))));
  std::vector<long> candidates{0};
  for (long c = 1; c <= reach; ++c) {
    candidates.push_back(-c);
    candidates.push_back(c);
  }
  const long length = static_cast<long>(inkColumns.size());
  const auto blank = [&](long from, long to) {
    for (long c = from; c <= to; ++c) {
      if (inkAt(inkColumns, c)) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < placements.size(); ++i) {
    const auto& source = placements[i].source;
    const long lo = toColumn(std::floor((source.minX() - originX) * scale));
    const long hi = toColumn(std::ceil((source.maxX() - originX) * scale));
    for (long w : candidates) {
      const long k = lo + w;
      const long p = hi - 1 + w;
      if (k < 0 || k > p || p >= length) continue;
      if (!inkAt(inkColumns, k) && !inkAt(inkColumns, k + 1)) continue;
      if (!inkAt(inkColumns, p) && !inkAt(inkColumns, p - 1)) continue;
      if (inkAt(inkColumns, k - 1) || inkAt(inkColumns, k - 2)) continue;
      if (inkAt(inkColumns, p + 1) || inkAt(inkColumns, p + 2)) continue;
      const long start = toColumn(std::round(w + (source.minX() - originX) * scale));
      const long end = start + toColumn(std::round(source.width() * scale));
      if (!blank(k, start - 1) || !blank(end, p)) continue;
      result[i] = static_cast<int>(w);
      break;
    }
  }
  return result;
}

std::optional<std::vector<Columns>> splitAtWidestGaps(const std::vector<bool>& inkColumns, Columns range, int into,
                                                      int minGapPx) {
  if (into <= 0) return std::nullopt;
  std::vector<Columns> runs;
  for (long c = range.first; c <= range.last; ++c) {
    if (!inkAt(inkColumns, c)) continue;
    if (!runs.empty() && runs.back().last == c - 1) {
      runs.back().last = static_cast<int>(c);
    } else {
      runs.push_back(Columns{static_cast<int>(c), static_cast<int>(c)});
    }
  }
  if (runs.size() < static_cast<std::size_t>(into)) return std::nullopt;
  struct RunGap {
    int width;
    std::size_t leftRun;
  };
  std::vector<RunGap> gaps;
  for (std::size_t r = 0; r + 1 < runs.size(); ++r) gaps.push_back({runs[r + 1].first - runs[r].last - 1, r});
  std::stable_sort(gaps.begin(), gaps.end(), [](const RunGap& a, const RunGap& b) { return a.width > b.width; });
  const auto chosenCount = static_cast<std::size_t>(into - 1);
  if (chosenCount > 0) {
    const int narrowest = gaps[chosenCount - 1].width;
    if (narrowest < minGapPx) return std::nullopt;
    if (gaps.size() > chosenCount && gaps[chosenCount].width >= narrowest) return std::nullopt;
  }
  std::vector<std::size_t> cuts;
  for (std::size_t g = 0; g < chosenCount; ++g) cuts.push_back(gaps[g].leftRun);
  std::sort(cuts.begin(), cuts.end());
  std::vector<Columns> pieces;
  std::size_t start = 0;
  for (std::size_t cut : cuts) {
    pieces.push_back(Columns{runs[start].first, runs[cut].last});
    start = cut + 1;
  }
  pieces.push_back(Columns{runs[start].first, runs.back().last});
  return pieces;
}

std::optional<Realigned> realigned(const std::vector<Placement>& placements, const std::vector<bool>& inkColumns,
                                   double originX, double scale, double maxShiftPt,
                                   const std::optional<std::set<std::string>>& changed) {
  if (!(scale > 0) || inkColumns.empty() || placements.empty()) return std::nullopt;
  const long maxShiftPx = std::max(1L, toColumn(std::round(std::clamp(scale * maxShiftPt, -1e6, 1e6))));
  const long minGapPx = std::max(3L, toColumn(std::round(std::clamp(3 * scale, -1e6, 1e6))));
  const std::size_t count = placements.size();
  std::vector<long> lo(count), hi(count);
  for (std::size_t i = 0; i < count; ++i) {
    lo[i] = toColumn(std::floor((placements[i].source.minX() - originX) * scale));
    hi[i] = toColumn(std::ceil((placements[i].source.maxX() - originX) * scale)) - 1;
  }
  const auto shifts = fitShifts(placements, inkColumns, originX, scale, maxShiftPt);

  Realigned result;
  std::vector<platform::Rect> sources(count);
  for (std::size_t i = 0; i < count; ++i) {
    sources[i] = placements[i].source;
    if (!shifts[i]) continue;
    sources[i] = sources[i].offsetBy(*shifts[i] / scale, 0);
    if (*shifts[i] != 0) result.moved.push_back(placements[i].id);
  }

  const auto order = orderBy(count, [&](std::size_t i) { return placements[i].source.minX(); });
  std::size_t at = 0;
  while (at < count) {
    if (shifts[order[at]]) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < count && !shifts[order[end]]) ++end;
    // The run is order[at] ..< order[end]; it needs fitted neighbours on both sides.
    if (end == count || at == 0) return std::nullopt;
    const std::size_t left = order[at - 1];
    const std::size_t right = order[end];
    const long a = hi[left] + *shifts[left];
    const long b = lo[right] + *shifts[right];
    if (b - 1 < a + 1) return std::nullopt;
    std::vector<Columns> pieces;
    const std::size_t runLength = end - at;
    if (runLength == 1) {
      std::optional<long> first, last;
      for (long c = a + 1; c <= b - 1; ++c) {
        if (!inkAt(inkColumns, c)) continue;
        if (!first) first = c;
        last = c;
      }
      if (!first) return std::nullopt;
      pieces.push_back(Columns{static_cast<int>(*first), static_cast<int>(*last)});
    } else {
      if (!changed) return std::nullopt;
      auto split = splitAtWidestGaps(inkColumns, Columns{static_cast<int>(a + 1), static_cast<int>(b - 1)},
                                     static_cast<int>(runLength), static_cast<int>(minGapPx));
      if (!split) return std::nullopt;
      pieces = std::move(*split);
      for (std::size_t k = 0; k < runLength; ++k) {
        const std::size_t index = order[at + k];
        if (changed->contains(placements[index].id)) continue;
        const long oldWidth = hi[index] - lo[index] + 1;
        const long newWidth = pieces[k].last - pieces[k].first + 1;
        if (std::abs(newWidth - oldWidth) > minGapPx) return std::nullopt;
      }
    }
    for (std::size_t k = 0; k < runLength; ++k) {
      const std::size_t index = order[at + k];
      if (pieces[k].last < lo[index] - maxShiftPx || pieces[k].first > hi[index] + maxShiftPx) return std::nullopt;
    }
    for (std::size_t k = 0; k < runLength; ++k) {
      const std::size_t index = order[at + k];
      const auto& old = placements[index].source;
      sources[index] = platform::Rect::make(originX + pieces[k].first / scale, old.minY(),
                                            (pieces[k].last - pieces[k].first + 1) / scale, old.height());
      result.resized.push_back(placements[index].id);
    }
    at = end;
  }

  std::vector<platform::Rect> dests(count);
  for (std::size_t i = 0; i < count; ++i) dests[i] = placements[i].dest;
  if (!result.resized.empty()) {
    const auto byDest = orderBy(count, [&](std::size_t i) { return placements[i].dest.minX(); });
    for (std::size_t n = count; n-- > 0;) {
      const std::size_t index = byDest[n];
      const auto& old = placements[index].dest;
      double right = old.maxX();
      if (n + 1 < count) {
        const std::size_t neighbour = byDest[n + 1];
        right = dests[neighbour].minX() - (placements[neighbour].dest.minX() - old.maxX());
      }
      const double width = sources[index].width();
      dests[index] = platform::Rect::make(right - width, old.minY(), width, old.height());
    }
  }
  for (std::size_t i = 0; i < count; ++i) result.placements.push_back(Placement{placements[i].id, sources[i], dests[i]});
  return result;
}

}  // namespace DodiRerTightPlan
