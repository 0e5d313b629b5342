#pragma once

#include "platform/View.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace usage {

// A small line chart of percents on a fixed 0-100 scale: runs of present values are filled
// and stroked, every present point gets a dot, and absent values leave gaps. Flipped.
class SparklineView : public platform::View {
 public:
  explicit SparklineView(const platform::Rect& frame = {}) : View(frame) {}

  // What is drawn for a series in a size: the baseline's y and the runs of points.
  struct Plot {
    double baseline = 0;
    std::vector<std::vector<platform::Point>> runs;
  };
  // None when there is nothing to draw: an empty size or fewer than two entries.
  [[nodiscard]] static std::optional<Plot> plot(const std::vector<std::optional<std::int64_t>>& series, platform::Size size);

  bool isFlipped() const override { return true; }
  // The owner assigns it and then asks for display.
  std::vector<std::optional<std::int64_t>> series;

 protected:
  void draw(platform::Canvas& canvas) override;
};

}  // namespace usage
