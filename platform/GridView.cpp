#include "platform/GridView.h"

#include <algorithm>

namespace platform {

GridView::GridView(std::vector<std::vector<std::unique_ptr<View>>> rows) {
  for (auto& row : rows) {
    std::vector<View*> placed;
    for (auto& view : row) placed.push_back(&addSubview(std::move(view)));
    cells_.push_back(std::move(placed));
  }
}

int GridView::numberOfColumns() const {
  std::size_t most = 0;
  for (const auto& row : cells_) most = std::max(most, row.size());
  return static_cast<int>(most);
}

View* GridView::cellAt(int row, int column) const {
  if (row < 0 || row >= numberOfRows() || column < 0) return nullptr;
  const auto& cells = cells_[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : nullptr;
}

std::vector<double> GridView::columnWidths() const {
  std::vector<double> widths(static_cast<std::size_t>(numberOfColumns()), 0);
  for (const auto& row : cells_) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], std::max(row[c]->fittingSize().width, 0.0));
  }
  return widths;
}

std::vector<double> GridView::rowHeights() const {
  std::vector<double> heights;
  for (const auto& row : cells_) {
    double tallest = 0;
    for (const View* view : row) tallest = std::max(tallest, view->fittingSize().height);
    heights.push_back(tallest);
  }
  return heights;
}

Size GridView::fittingSize() const {
  double width = 0;
  double height = 0;
  const auto widths = columnWidths();
  const auto heights = rowHeights();
  for (double w : widths) width += w;
  for (double h : heights) height += h;
  if (widths.size() > 1) width += columnSpacing_ * static_cast<double>(widths.size() - 1);
  if (heights.size() > 1) height += rowSpacing_ * static_cast<double>(heights.size() - 1);
  return Size{fixedWidth().value_or(width), fixedHeight().value_or(height)};
}

void GridView::layout() {
  const auto widths = columnWidths();
  const auto heights = rowHeights();
  double y = 0;
  for (std::size_t r = 0; r < cells_.size(); ++r) {
    double x = 0;
    for (std::size_t c = 0; c < cells_[r].size(); ++c) {
      View* view = cells_[r][c];
      const Size size = view->fittingSize();
      view->setFrame(Rect::make(x, y, std::max(size.width, 0.0), std::max(size.height, 0.0)));
      x += widths[c] + columnSpacing_;
    }
    y += heights[r] + rowSpacing_;
  }
}

}  // namespace platform
