#include "menu-bar/cover/CoverRefusal.h"
#include "menu-bar/cover/DodiRerCoverItems.h"

#include <gtest/gtest.h>

namespace {

using namespace DodiRerCoverItems;

TEST(CoverRefusalText, NarrowRegionRoundsHalvesAwayAndNeverGoesNegative) {
  const std::string head = "There is no room to hide anything: the stretch left of Quorvel's icons is ";
  EXPECT_EQ(coverRefusalText(CoverRefusal::regionTooNarrow(23.5)), head + "24 pt wide.");
  EXPECT_EQ(coverRefusalText(CoverRefusal::regionTooNarrow(23.4)), head + "23 pt wide.");
  EXPECT_EQ(coverRefusalText(CoverRefusal::regionTooNarrow(-12.4)), head + "0 pt wide.");
}

TEST(CoverRefusalText, EssentialItemsAreNamedWithACapital) {
  const std::string tail =
      " sits between the notch and Quorvel's icons, and Quorvel never hides it.  Hold Command and drag Quorvel's "
      "icons to the left of it, then hide again.";
  EXPECT_EQ(coverRefusalText(CoverRefusal::essentialInside({"clock"})), "Clock" + tail);
  EXPECT_EQ(coverRefusalText(CoverRefusal::essentialInside({})), tail);
  EXPECT_EQ(coverRefusalText(CoverRefusal::essentialInside({"\u00e9cran", "Wi-Fi"})), "\u00c9cran and Wi-Fi" + tail);
  EXPECT_EQ(listPhraseForCover({"A", "B", "C", "D"}), "A, B, C and D");
  EXPECT_EQ(listPhraseForCover({"A", "B"}), "A and B");
  EXPECT_EQ(listPhraseForCover({}), "");
}

TEST(CoverRefusalText, FillGapsAndScales) {
  EXPECT_EQ(coverRefusalText(CoverRefusal::fill(CoverFillGap::notTwoX(1))),
            "This display runs at 1.0x, which Quorvel has not measured.");
  EXPECT_EQ(coverFillGapText(CoverFillGap::notTwoX(1.5)), "This display runs at 1.5x, which Quorvel has not measured.");
  // Plain decimals even where the shortest text would use an exponent.
  EXPECT_EQ(coverFillGapText(CoverFillGap::notTwoX(0.0001)),
            "This display runs at 0.0001x, which Quorvel has not measured.");
  EXPECT_EQ(coverFillGapText(CoverFillGap::notTwoX(1e20)),
            "This display runs at 100000000000000000000.0x, which Quorvel has not measured.");
  EXPECT_EQ(coverFillGapText(CoverFillGap::noWallpaperSource("Sky.heic")),
            "Quorvel cannot read the pixels of this wallpaper (Sky.heic) without Screen Recording, so it cannot match "
            "the bar exactly.");
  EXPECT_EQ(
      coverRefusalText(CoverRefusal::notNotched()),
      "Quorvel couldn't get a clean picture of the menu bar this time.  Click the \u2039 and choose Hide Icons to "
      "try again.");
  EXPECT_NE(CoverRefusal::fill(CoverFillGap::notTwoX(1)), CoverRefusal::fill(CoverFillGap::notTwoX(3)));
}

TEST(CoverItems, CoveredKeysAreHalfOpenAndStable) {
  const CoverRegion region{100, 200, 24};
  EXPECT_EQ(coveredItemKeys(region, {{"z", 200}, {"b", 150}, {"a", 100}, {"c", 150}, {"y", 99.9}}),
            (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CoverItems, OwnIconsThatOnlyTouchTheShrunkRegionAreNotEaten) {
  const CoverRegion region{100, 300, 24};
  EXPECT_EQ(coverEatsOwnIcons(region, {{"p", 289.5, 310}, {"q", 290, 310}, {"r", 90, 110}, {"s", 90, 110.5}}, 10),
            (std::vector<std::string>{"s", "p"}));
}

TEST(CoverItems, RememberedRowsAndOwnerNames) {
  EXPECT_EQ(rememberedRowKeys({"b", "a", "c"}, {{"a", "X"}, {"b", "X"}, {"c", "Y"}}, {"c"}, {"X"}),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(barItemOwnerName("com.apple.DodiRerAgent", "Control Center", "Focus", false), "Focus");
  EXPECT_EQ(barItemOwnerName("com.apple.DodiRerAgent", "Control Center", "", false), "Control Center");
  EXPECT_EQ(barItemOwnerName("com.apple.weather.menu", "Anything", "Cupertino", true), "Weather - Cupertino");
  EXPECT_EQ(barItemOwnerName("x", "App", "", true), "App - ");
  EXPECT_EQ(barItemOwnerName("x", "App", std::nullopt, true), "App");
  EXPECT_TRUE(alwaysOnBarIdentifiers().contains("com.apple.menuextra.clock"));
}

TEST(BarColourHistoryLikely, MajorityThenFlatThenNewest) {
  using H = std::vector<std::vector<int>>;
  EXPECT_EQ(BarColourHistory::likely(H{{10, 10, 10}, {200, 200, 200}, {30, 11, 10}}, std::nullopt, 12),
            (std::vector<int>{30, 11, 10}));
  EXPECT_EQ(BarColourHistory::likely(H{{10, 10, 10}, {200, 200, 200}}, std::vector<int>{10, 10, 10}, 12),
            (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(BarColourHistory::likely(H{{200, 200, 200}, {10, 10, 10}}, std::vector<int>{10, 10, 10}, 12),
            (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(BarColourHistory::likely(H{{10, 10, 10}, {200, 200, 200}}, std::nullopt, 12),
            (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(BarColourHistory::likely(H{{5}}, std::nullopt, 12), (std::vector<int>{5}));
  EXPECT_FALSE(BarColourHistory::likely(H{}, std::nullopt, 12));
}

}  // namespace
