/*
 * Checks which display is taken to hold the active menu bar, using what the simulated driver
 * reports, and how many glyph refreshes one sliding minute lets through. The display look-up holds
 * its result between calls, so the fixture clears it before a test starts. The refresh budget
 * works from the list of times it is given and hands back the list to pass in next time.
 */
#include "menu-bar/away/ForeignGlyphRefresh.h"
#include "menu-bar/colour/DodiRerActiveBar.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

namespace {

class DodiRerActiveBarTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Without this, a look-up that failed in one test would still count as failed in the next.
    DodiRerActiveBar::resetForTesting();
  }
};

TEST_F(DodiRerActiveBarTest, TheActiveBarIsTheListedScreenWithTheReportedUuid) {
  EXPECT_EQ(DodiRerActiveBar::displayID(), 1u);
  const auto side = driver.addDisplay(platform::Rect::make(1440, 0, 1280, 800), 1, "Side");
  driver.setActiveBarDisplay(side);
  EXPECT_EQ(DodiRerActiveBar::displayID(), side);

  driver.setSkyLight(sim::SkyLightKnobs{false, false, std::string("NOT-A-LISTED-DISPLAY")});
  EXPECT_FALSE(DodiRerActiveBar::displayID().has_value());
  driver.setSkyLight(sim::SkyLightKnobs{false, true, std::nullopt});
  EXPECT_FALSE(DodiRerActiveBar::displayID().has_value());
}

TEST_F(DodiRerActiveBarTest, TheCallsAreLookedUpOnceAndAMissingInterfaceStaysMissing) {
  driver.setSkyLight(sim::SkyLightKnobs{true, false, std::nullopt});
  EXPECT_FALSE(DodiRerActiveBar::displayID().has_value());
  driver.setSkyLight({});  // found later: the first look-up holds for the process
  EXPECT_FALSE(DodiRerActiveBar::displayID().has_value());
  DodiRerActiveBar::resetForTesting();
  EXPECT_EQ(DodiRerActiveBar::displayID(), 1u);
}

TEST(ForeignGlyphRefresh, TwentyRefreshesInAnySixtySeconds) {
  // Exactly 60 s old is dropped, 59.9 s kept; a time from the future is dropped.
  const auto aged = ForeignGlyphRefresh::spend(100, {40, 40.1, 150});
  EXPECT_EQ(aged.kept, (std::vector<double>{40.1, 100}));
  EXPECT_TRUE(aged.allowed);

  std::vector<double> nineteen(19, 90);
  const auto twentieth = ForeignGlyphRefresh::spend(100, nineteen);
  EXPECT_TRUE(twentieth.allowed);
  EXPECT_EQ(twentieth.kept.size(), 20u);
  // The 21st request is refused and its own time is not kept, so repeated refusals do not prolong
  // the wait.
  const auto refused = ForeignGlyphRefresh::spend(100, twentieth.kept);
  EXPECT_FALSE(refused.allowed);
  EXPECT_EQ(refused.kept, twentieth.kept);
  EXPECT_TRUE(ForeignGlyphRefresh::spend(150, twentieth.kept).allowed);  // the 90s are 60 s old
}

}  // namespace
