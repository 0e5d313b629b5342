#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/CoverWatches.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/Clock.h"
#include "platform/FolderWatch.h"
#include "platform/PowerSource.h"
#include "platform/Timer.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class DodiRerCoverWatchesTest : public covertest::CoverWorldTest {
 protected:
  void SetUp() override {
    CoverWorldTest::SetUp();
    cover.hooks.modeSource = [this] { return ownButton(); };
    cover.hooks.onNeedsReplan = [this] { ++replans; };
    cover.hooks.onNeedsBackdropRefresh = [this] { ++backdropRefreshes; };
    cover.hooks.onNeedsPixelRefresh = [this] { ++pixelRefreshes; };
  }

  void showPlain() { ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown()); }

  // A different wallpaper: the store is rewritten the way the system does it.
  void changeWallpaper() { showColour("plum"); }

  DodiRerCoverController cover;
  int replans = 0;
  int backdropRefreshes = 0;
  int pixelRefreshes = 0;
};

// --- The wallpaper store ---

TEST_F(DodiRerCoverWatchesTest, AStoreChangeSeenByTheFolderWatchReplansAtOnceAndAgainWhenSettled) {
  showPlain();
  ASSERT_TRUE(cover.watches().storeFolderWatched());
  const auto before = cover.watches().lastStoreStamp();
  changeWallpaper();
  ASSERT_TRUE(runMainQueueUntil([&] { return replans == 1; }));
  EXPECT_NE(cover.watches().lastStoreStamp(), before);
  EXPECT_THAT(log(), Not(HasSubstr("WHY wallpaper settle shot")));
  driver.advance(1.49);
  EXPECT_EQ(replans, 1);
  driver.advance(0.01);
  EXPECT_EQ(replans, 2);
  EXPECT_THAT(log(), HasSubstr("WHY wallpaper settle shot after the store changed"));
  driver.advance(2);  // the poll finds the stamp it already took
  EXPECT_EQ(replans, 2);
}

TEST_F(DodiRerCoverWatchesTest, TheSettlePassDoesNothingOnceTheCoverWentDown) {
  showPlain();
  changeWallpaper();
  ASSERT_TRUE(runMainQueueUntil([&] { return replans == 1; }));
  cover.hide();
  driver.advance(2);
  EXPECT_EQ(replans, 1);
  EXPECT_THAT(log(), Not(HasSubstr("WHY wallpaper settle shot")));
}

TEST_F(DodiRerCoverWatchesTest, ThePollAloneCatchesAChangeTheFolderWatchMissed) {
  showPlain();
  cover.watches().closeStoreFolderForTesting();
  changeWallpaper();
  driver.advance(1.99);
  EXPECT_EQ(replans, 0);
  driver.advance(0.01);
  EXPECT_EQ(replans, 1);
  driver.advance(4);
  EXPECT_EQ(replans, 1);
  EXPECT_THAT(log(), Not(HasSubstr("WHY wallpaper settle shot")));
}

TEST_F(DodiRerCoverWatchesTest, WithNoCoverUpNothingIsAsked) {
  showPlain();
  cover.hide();
  const auto stamp = cover.watches().lastStoreStamp();
  changeWallpaper();
  driver.runUntilIdle();
  driver.advance(5);
  EXPECT_EQ(replans, 0);
  EXPECT_EQ(cover.watches().lastStoreStamp(), stamp);
  EXPECT_FALSE(cover.watches().checkStore());
}

// --- The bar's appearance ---

TEST_F(DodiRerCoverWatchesTest, AppearanceChangesCountOnlyAfterAQuietStartAndOnlyWhenTheModeChanges) {
  for (const double delay : {0.15, 0.16}) {
    SCOPED_TRACE(delay);
    resetWorld();
    DodiRerCoverController fresh;
    fresh.hooks.modeSource = [this] { return ownButton(); };
    int asked = 0;
    int settled = 0;
    fresh.hooks.onNeedsReplan = [&] { ++asked; };
    fresh.hooks.onNeedsBackdropRefresh = [&] { ++settled; };
    ASSERT_TRUE(fresh.show(plainRequest(820, 1150)).asShown());
    ASSERT_TRUE(fresh.watches().appearanceWatched());
    ASSERT_EQ(fresh.watches().installedAt(), platform::Clock::now());
    // As if installed `delay` ago: the virtual clock cannot step by exactly 0.15 s.
    fresh.watches().setInstalledAtForTesting(fresh.watches().installedAt() - delay);
    ASSERT_EQ(platform::Clock::now() - fresh.watches().installedAt(), delay);
    driver.setDarkMode(false);
    driver.runUntilIdle();
    const int expected = delay > 0.15 ? 1 : 0;
    EXPECT_EQ(asked, expected);
    driver.advance(2);
    EXPECT_EQ(settled, expected);  // one settle photo 2 s later
    // Back to the mode the fill already has: nothing.
    driver.setDarkMode(true);
    driver.runUntilIdle();
    EXPECT_EQ(asked, expected);
  }
}

// --- The battery under a packed cover ---

TEST_F(DodiRerCoverWatchesTest, ABatteryStepUnderThePackedCoverAsksForNewPixelsWithinTwentySeconds) {
  driver.setBatteryPercent(57);
  showPlain();
  cover.packed().stateForTesting() = packedState();
  cover.watches().startBatteryWatch();
  EXPECT_EQ(cover.watches().lastBatteryPercent(), 57);
  driver.advance(20);
  EXPECT_EQ(pixelRefreshes, 0);
  driver.setBatteryPercent(58);
  driver.advance(20);
  EXPECT_EQ(pixelRefreshes, 1);
  EXPECT_EQ(cover.watches().lastBatteryPercent(), 58);
  driver.setBatteryPercent(std::nullopt);  // none against a number is a change too
  driver.advance(20);
  EXPECT_EQ(pixelRefreshes, 2);

  // A plain cover stops the watch.
  showPlain();
  EXPECT_FALSE(cover.watches().batteryWatched());
  driver.setBatteryPercent(59);
  driver.advance(40);
  EXPECT_EQ(pixelRefreshes, 2);
}

TEST(DodiRerCoverBatteryPercent, FirstUsableInternalBatteryRoundedHalfAway) {
  using platform::Value;
  using platform::ValueDictionary;
  const auto battery = [](Value current, Value most, Value type = Value("InternalBattery")) {
    return ValueDictionary{{"Type", type}, {"Current Capacity", current}, {"Max Capacity", most}};
  };
  const struct {
    const char* why;
    std::vector<ValueDictionary> sources;
    std::optional<int> percent;
  } cases[] = {
      {"3 of 8 is 37.5", {battery(Value(3), Value(8))}, 38},
      {"1 of 200 is 0.5", {battery(Value(1), Value(200))}, 1},
      {"no sources", {}, std::nullopt},
      {"max capacity 0 is skipped", {battery(Value(3), Value(0))}, std::nullopt},
      {"a real number is no count", {battery(Value(57.0), Value(100))}, std::nullopt},
      {"missing capacity",
       {ValueDictionary{{"Type", Value("InternalBattery")}, {"Max Capacity", Value(100)}}},
       std::nullopt},
      {"a UPS is no internal battery", {battery(Value(50), Value(100), Value("UPS"))}, std::nullopt},
      {"type not text", {battery(Value(50), Value(100), Value(1))}, std::nullopt},
      {"the first usable one counts", {battery(Value(1), Value(0)), battery(Value(57), Value(100))}, 57},
  };
  for (const auto& c : cases) EXPECT_EQ(CoverWatches::batteryPercent(c.sources), c.percent) << c.why;
}

}  // namespace
