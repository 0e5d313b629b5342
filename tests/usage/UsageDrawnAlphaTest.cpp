#include "platform/Appearance.h"
#include "usage/BreakdownBarsView.h"
#include "usage/BreakdownModelRowView.h"
#include "usage/SparklineView.h"
#include "usage/UsageNoticeView.h"
#include "usage/UsageRingView.h"

#include <cmath>
#include <gtest/gtest.h>

// The usage views draw the separator, accent and label colours "at alpha A": the drawn alpha is A,
// not the colour's own alpha times A (the separator alone is about 0.1 opaque, so a multiplied
// hairline would come out near a tenth of the strength asked for).
using namespace usage;
using platform::AppearanceName;
using platform::Rect;

namespace {

// The pixel alpha, 0 to 255, of source-over layers of these alphas over a clear picture.
int composite(std::initializer_list<double> alphas) {
  double a = 0;
  for (const double top : alphas) a = top + a * (1 - top);
  return static_cast<int>(std::lround(a * 255));
}

int alphaAt(platform::View& view, double scale, double x, double y) {
  const auto image = view.renderToImage(scale);
  EXPECT_TRUE(image);
  if (!image) return -1;
  return image->pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)).a;
}

constexpr AppearanceName kBoth[] = {AppearanceName::aqua, AppearanceName::darkAqua};

TEST(UsageDrawnAlpha, ModelRowTrackAndBar) {
  for (const AppearanceName appearance : kBoth) {
    BreakdownModelRowView row(Rect::make(0, 0, 200, 22));
    row.setAppearance(appearance);
    row.configure({"Opus", "3k", 0.5});
    // Track: separator at 0.5 on (0, 19, 200, 2); the bar covers its left half.
    EXPECT_NEAR(alphaAt(row, 2, 150, 20), composite({0.5}), 1);
    // Bar: the accent at 0.85 over the track.
    EXPECT_NEAR(alphaAt(row, 2, 50, 20), composite({0.5, 0.85}), 1);
  }
}

TEST(UsageDrawnAlpha, BarsBaselineAndBars) {
  for (const AppearanceName appearance : kBoth) {
    // 100 × 60: baseline 46, slots of 50, bars 26 wide centred at 25 and 75.
    BreakdownBarsView view(Rect::make(0, 0, 100, 60));
    view.setAppearance(appearance);
    view.bars = {{"Mon", "", 0, true}, {"Tue", "9k", 1, false}};
    // The 0.5-pt baseline at y 46 fills two whole pixel rows at scale 4, left of the first bar.
    EXPECT_NEAR(alphaAt(view, 4, 2, 45.9), composite({0.6}), 1);
    EXPECT_NEAR(alphaAt(view, 4, 2, 46.1), composite({0.6}), 1);
    // An empty bar is 2 pt high (44 to 46) at 0.15; a full one is the accent at 0.85.
    EXPECT_NEAR(alphaAt(view, 4, 25, 45), composite({0.15}), 1);
    EXPECT_NEAR(alphaAt(view, 4, 75, 20), composite({0.85}), 1);
  }
}

TEST(UsageDrawnAlpha, SparklineBaselineAndArea) {
  for (const AppearanceName appearance : kBoth) {
    SparklineView view(Rect::make(0, 0, 206, 42));
    view.setAppearance(appearance);
    view.series = {10, 20, std::nullopt, 40};
    // The baseline (y 39, 0.5 pt) across the gap, where no area lies over it.
    EXPECT_NEAR(alphaAt(view, 4, 137, 38.9), composite({0.6}), 1);
    // Under the first step: the accent at 0.14 alone.
    EXPECT_NEAR(alphaAt(view, 4, 35, 36), composite({0.14}), 1);
  }
}

TEST(UsageDrawnAlpha, RingTrackAndSegments) {
  for (const AppearanceName appearance : kBoth) {
    UsageRingView ring(Rect::make(0, 0, 128, 128));
    ring.setAppearance(appearance);
    const auto plan = UsageRingView::plan(std::nullopt, {128, 128});
    ASSERT_TRUE(plan);
    const double y = 64;  // the ring's middle row, also on the flipped picture
    // The track alone: the separator at 0.3.
    EXPECT_NEAR(alphaAt(ring, 1, plan->center.x + plan->radius, y), composite({0.3}), 1);
    // Input (the accent) down the right half, output (accent at 0.55) up the left, over the track.
    UsageRingModel model;
    model.inputFraction = 0.5;
    model.outputFraction = 0.5;
    model.isEmpty = false;
    ring.ring = model;
    EXPECT_NEAR(alphaAt(ring, 1, plan->center.x + plan->radius, y), 255, 1);
    EXPECT_NEAR(alphaAt(ring, 1, plan->center.x - plan->radius, y), composite({0.3, 0.55}), 1);
  }
}

TEST(UsageDrawnAlpha, NoticeFillAndBorder) {
  for (const AppearanceName appearance : kBoth) {
    UsageNoticeView notice(Rect::make(0, 0, 282, 100));
    notice.setAppearance(appearance);
    notice.layout();
    // Inside, clear of the subviews: the accent at 0.08.
    EXPECT_NEAR(alphaAt(notice, 2, 5, 50), composite({0.08}), 1);
    // The border (x 0 to 1) outside the fill's edge at 0.5: the accent at 0.22 alone.
    EXPECT_NEAR(alphaAt(notice, 2, 0.1, 50), composite({0.22}), 1);
  }
}

}  // namespace
