#pragma once

#include "platform/View.h"
#include "usage/UsageBreakdownDisplay.h"

#include <optional>
#include <vector>

namespace usage {

// The history window's ring of input, output and cache shares, clockwise from twelve
// o'clock, over a pale full track. Not flipped.
class UsageRingView : public platform::View {
 public:
  explicit UsageRingView(const platform::Rect& frame = {}) : View(frame) {}

  // What a ring of a given size draws; angles in degrees, counter-clockwise positive with 0 at
  // three o'clock, so a segment runs clockwise from `startDegrees` down to `endDegrees`.
  struct Segment {
    double startDegrees = 0;
    double endDegrees = 0;
    double alpha = 1;  // the accent colour is drawn at this alpha
  };
  struct Plan {
    double lineWidth = 0;
    double radius = 0;
    platform::Point center;
    std::vector<Segment> segments;
  };
  // None when the smaller side is 4 points or less; a plan without segments draws the track only.
  [[nodiscard]] static std::optional<Plan> plan(const std::optional<UsageRingModel>& ring, platform::Size size);

  // The owner assigns it and asks for display.
  std::optional<UsageRingModel> ring;

 protected:
  void draw(platform::Canvas& canvas) override;
};

}  // namespace usage
