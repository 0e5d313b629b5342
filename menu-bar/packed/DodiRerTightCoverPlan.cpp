#include "menu-bar/packed/DodiRerTightCoverPlan.h"

#include <algorithm>

namespace DodiRerTightCoverPlan {

std::expected<Layout, Gap> layout(const std::vector<Item>& items, double regionMinX, double capPt, double quantumPt,
                                  double minimumWidth, const std::optional<DodiRerTightPlan::Spacing>& references) {
  std::vector<Item> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) { return a.box.minX() < b.box.minX(); });

  std::optional<double> ownMinX;
  for (const Item& item : sorted) {
    if (item.isOwn && (!ownMinX || item.box.minX() < *ownMinX)) ownMinX = item.box.minX();
  }
  if (!ownMinX) return std::unexpected(Gap::noOwnIcons());

  Layout result;
  result.coverMinX = regionMinX;
  std::vector<DodiRerTightPlan::Item> row;
  for (const Item& item : sorted) {
    if (item.box.minX() < regionMinX) {
      // Reaching into the stretch from the left pushes the cover's left end past it.
      result.coverMinX = std::max(result.coverMinX, item.box.maxX());
      continue;
    }
    if (item.box.maxX() <= *ownMinX) {
      result.hidden.push_back(item.id);
    } else {
      row.push_back(DodiRerTightPlan::Item{item.id, item.box, item.faintLeft, item.faintRight, item.key});
    }
  }

  auto plan = DodiRerTightPlan::plan(row, capPt, quantumPt, references);
  if (!plan) return std::unexpected(Gap::nothingToDo());
  result.plan = std::move(*plan);

  const auto& placements = result.plan.placements;
  std::size_t drawnCount = 0;
  for (std::size_t i = placements.size(); i-- > 0;) {
    if (placements[i].dest.minX() > placements[i].source.minX()) {
      drawnCount = i + 1;
      break;
    }
  }
  result.drawn.assign(placements.begin(), placements.begin() + static_cast<std::ptrdiff_t>(drawnCount));
  for (std::size_t i = drawnCount; i < placements.size(); ++i) result.live.push_back(placements[i].id);

  if (result.hidden.empty() && result.drawn.empty()) return std::unexpected(Gap::nothingToDo());
  result.coverMaxX = result.drawn.empty() ? *ownMinX : std::max(*ownMinX, result.drawn.back().dest.maxX());
  const double width = result.coverMaxX - result.coverMinX;
  if (width < minimumWidth) return std::unexpected(Gap::tooNarrow(width));
  return result;
}

}  // namespace DodiRerTightCoverPlan
