#include "menu-bar/cover/CoverBand.h"

#include <gmock/gmock.h>

namespace {

TEST(CoverBand, BandForEachMeasuredBarHeight) {
  const struct {
    double barHeight;
    std::optional<double> band;
  } cases[] = {
      {33, 25},
      {32.5, 25},
      {33.5, 25},  // within 0.5 pt of 33
      {39, 29},
      {38.5, 29},  //
      {33.51, std::nullopt},
      {36, std::nullopt},
      {37, std::nullopt},
      {24, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CoverBand::bandPt(c.barHeight), c.band) << c.barHeight;
  EXPECT_TRUE(CoverBand::darkOnly(39));
  EXPECT_FALSE(CoverBand::darkOnly(33));
}

TEST(CoverBand, ScaleMustBeTwoWithinAHundredth) {
  for (double scale : {2.0, 1.995, 2.005}) EXPECT_TRUE(CoverBand::isTwoX(scale)) << scale;
  for (double scale : {1.0, 3.0, 1.98, std::nan("")}) EXPECT_FALSE(CoverBand::isTwoX(scale)) << scale;
}

CoverPlanInputs inputs(std::optional<double> notch, double menusEnd, std::vector<double> own,
                       std::vector<CoverPlanInputs::Essential> essentials = {}) {
  CoverPlanInputs out;
  out.notchRightEdge = notch;
  out.frontmostMenusMaxX = menusEnd;
  out.ownIconMinXs = std::move(own);
  out.essentials = std::move(essentials);
  return out;
}

TEST(CoverBand, StretchRunsFromTheFurtherOfNotchAndMenusToTheLeftmostOwnIcon) {
  EXPECT_EQ(CoverBand::region(inputs(700, 650, {1000, 980, 1200}), 25), (CoverRegion{700, 980, 25}));
  EXPECT_EQ(CoverBand::region(inputs(700, 820, {1150}), 25), (CoverRegion{820, 1150, 25}));
}

TEST(CoverBand, RefusalsInTheirOrder) {
  const struct {
    const char* why;
    CoverPlanInputs request;
    CoverRefusal refusal;
  } cases[] = {
      {"no notch, even with room", inputs(std::nullopt, 100, {900}), CoverRefusal::notNotched()},
      {"no notch beats no own icons", inputs(std::nullopt, 100, {}), CoverRefusal::notNotched()},
      {"no own icons", inputs(700, 650, {}), CoverRefusal::ownFramesUnreadable()},
      {"just under 24 pt", inputs(700, 650, {723.9}), CoverRefusal::regionTooNarrow(723.9 - 700)},
      {"negative width is kept", inputs(700, 800, {760}), CoverRefusal::regionTooNarrow(-40)},
      {"an essential at the left end is inside", inputs(700, 650, {980}, {{"Clock", 700}, {"Wi-Fi", 979.9}}),
       CoverRefusal::essentialInside({"Clock", "Wi-Fi"})},
  };
  for (const auto& c : cases) {
    const auto result = CoverBand::region(c.request, 25);
    ASSERT_FALSE(result.has_value()) << c.why;
    EXPECT_EQ(result.error(), c.refusal) << c.why;
  }
}

TEST(CoverBand, EdgesThatStillCover) {
  EXPECT_EQ(CoverBand::region(inputs(700, 650, {724}), 25), (CoverRegion{700, 724, 25}));  // exactly 24 pt
  // An essential whose middle sits on the right end stays beside the cover.
  EXPECT_TRUE(CoverBand::region(inputs(700, 650, {980}, {{"Clock", 980}, {"Battery", 699.9}}), 29).has_value());
}

}  // namespace
