#pragma once

#include "platform/View.h"

#include <memory>
#include <vector>

namespace platform {

// Views in rows and columns: each column as wide as its widest view, each row as tall as its
// tallest, with fixed spacing between them. Views sit at the top-left of their cells.
class GridView : public View {
 public:
  explicit GridView(std::vector<std::vector<std::unique_ptr<View>>> rows);

  int numberOfRows() const { return static_cast<int>(cells_.size()); }
  int numberOfColumns() const;
  // The view in a cell, or null.
  View* cellAt(int row, int column) const;
  double rowSpacing() const { return rowSpacing_; }
  void setRowSpacing(double spacing) { rowSpacing_ = spacing; }
  double columnSpacing() const { return columnSpacing_; }
  void setColumnSpacing(double spacing) { columnSpacing_ = spacing; }

  bool isFlipped() const override { return true; }
  Size fittingSize() const override;
  void layout() override;

 protected:
  void didResize(Size) override { layout(); }

 private:
  std::vector<double> columnWidths() const;
  std::vector<double> rowHeights() const;

  std::vector<std::vector<View*>> cells_;
  double rowSpacing_ = 0;
  double columnSpacing_ = 0;
};

}  // namespace platform
