// The manager's construction, its observers and their reactions, on the simulated desktop.

#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include "app/StatusItemPositions.h"
#include "menu-bar/away/ForeignGlyphRefreshes.h"
#include "menu-bar/census/AppChangeWalks.h"
#include "menu-bar/census/BarCensus.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/LockWait.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"
#include "platform/sim/Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using Manager = DodiRerManagerController;

// Counts the launch restores the manager asks for in `restores`; each still restores.
void countLaunchRestores(Manager& manager, int& restores) {
  manager.launchRestore = [&restores, restore = manager.launchRestore](Manager& self) {
    ++restores;
    restore(self);
  };
}

int systemLogged(const std::string& fragment) {
  int count = 0;
  for (const auto& entry : platform::SystemLog::capturedForTesting()) {
    if (entry.text.find(fragment) != std::string::npos) ++count;
  }
  return count;
}

platform::Notification appNotification(const char* name, std::optional<std::string> bundlePath,
                                       std::optional<std::string> executablePath) {
  platform::RunningApplication app;
  app.processIdentifier = 4242;
  app.bundleIdentifier = "com.example.tool";
  app.bundlePath = std::move(bundlePath);
  app.executablePath = std::move(executablePath);
  return platform::Notification{name, {}, platform::Workspace::userInfoFor(app)};
}

void postLaunch(std::optional<std::string> bundlePath, std::optional<std::string> executablePath) {
  platform::NotificationCenter::shared().post(appNotification(platform::Workspace::kDidLaunchApplicationNotification,
                                                              std::move(bundlePath), std::move(executablePath)));
}

class ManagerWiringTest : public ManagerWorldTest {
 protected:
  // Puts a packed picture on the cover as a shown packed hide would leave it.
  void showPackedCover(Manager& made) {
    made.hideReveal().setCollapsedForTesting(true);
    auto& cover = made.ensureCover();
    cover.shownRegionForTesting() = CoverRegion{200, 600, 33};
    cover.packed().stateForTesting().emplace();
  }
};

// --- Construction ---

struct VersionCase {
  int major;
  bool separatorVisible;
  bool sweepAndWatches;
};

class ManagerConstructionTest : public ManagerWiringTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ManagerConstructionTest, BuildsBothItemsAndTheVersionsOwnParts) {
  const VersionCase c = GetParam();
  useMacOS(c.major);
  Manager& made = makeManager();

  ASSERT_TRUE(made.controlItem && made.controlItem->button());
  ASSERT_TRUE(made.separatorItem && made.separatorItem->button());
  EXPECT_EQ(made.controlItem->button()->title(), "\u2039");
  EXPECT_EQ(made.controlItem->button()->toolTip(), "Hidden Menu Bar Icons");
  EXPECT_EQ(made.controlItem->button()->font().size, 16);
  EXPECT_EQ(made.separatorItem->button()->title(), "\u2502");
  EXPECT_EQ(made.separatorItem->button()->toolTip(), "Drag icons left of this to hide them");
  EXPECT_EQ(made.separatorItem->button()->font().size, 14);
  EXPECT_EQ(made.controlItem->autosaveName(), StatusItemPositions::liveName("DodiRerManager.control"));
  EXPECT_EQ(made.separatorItem->autosaveName(), StatusItemPositions::liveName("DodiRerManager.separator"));
  EXPECT_TRUE(made.controlItem->isVisible());
  EXPECT_EQ(made.separatorItem->isVisible(), c.separatorVisible);
  EXPECT_EQ(made.controlItem->menu(), &made.chevronMenu().menu());

  EXPECT_EQ(made.sweepDriver().spacer() != nullptr, c.sweepAndWatches);
  EXPECT_EQ(made.sweepDriver().watchesBarClicks(), c.sweepAndWatches);
  EXPECT_EQ(made.sweepDriver().watchesRunningApps(), c.sweepAndWatches);

  // Every observer is registered on every version; the reactions decide what a version does.
  EXPECT_TRUE(made.gmailIconPixelsObserver.has_value());
  EXPECT_TRUE(made.gmailIconLayoutObserver.has_value());
  EXPECT_EQ(made.workspaceObservers.size(), 6u);
  EXPECT_EQ(made.lockWait().unlockObservers().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Versions, ManagerConstructionTest,
                         ::testing::Values(VersionCase{27, false, true}, VersionCase{26, true, false},
                                           VersionCase{14, true, false}),
                         [](const auto& info) { return "macOS" + std::to_string(info.param.major); });

TEST_F(ManagerWiringTest, ReadsTheListMemoryAndDropsTheObsoleteLooks) {
  defaults().set(ListMemory::kMembersKey, platform::Value(platform::ValueArray{"a", "b"}));
  defaults().set(ListMemory::kRemovedKey, platform::Value(platform::ValueArray{"gone"}));
  defaults().set(ListMemory::kNamesKey, platform::Value(platform::ValueDictionary{{"a", "Alpha"}}));
  defaults().set(ListMemory::kLooksKey,
                 platform::Value(platform::ValueDictionary{
                     {"a", platform::Value(platform::ValueDictionary{{"bundleID", "com.example.a"}})}}));
  defaults().set(ListMemory::kObsoleteLooksKey, platform::Value(platform::ValueDictionary{{"x", "y"}}));

  Manager& made = makeManager();

  EXPECT_EQ(made.listMemory().members(), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(made.listMemory().removed(), (std::set<std::string>{"gone"}));
  EXPECT_EQ(made.listMemory().customNames(), (std::map<std::string, std::string>{{"a", "Alpha"}}));
  ASSERT_TRUE(made.listMemory().memberLooks().contains("a"));
  EXPECT_EQ(made.listMemory().memberLooks().at("a").at("bundleID"), "com.example.a");
  EXPECT_FALSE(defaults().object(ListMemory::kObsoleteLooksKey).has_value());
}

TEST_F(ManagerWiringTest, ListMemoryOfTheWrongShapeReadsAsEmpty) {
  // Each key holds something of another shape, or a right shape with one wrong entry.
  defaults().set(ListMemory::kMembersKey, platform::Value("a"));
  defaults().set(ListMemory::kRemovedKey, platform::Value(platform::ValueArray{"kept", 7}));
  defaults().set(ListMemory::kNamesKey, platform::Value(platform::ValueDictionary{{"a", "Alpha"}, {"b", true}}));
  defaults().set(ListMemory::kLooksKey, platform::Value(platform::ValueDictionary{{"a", "not a map"}}));
  defaults().set(ListMemory::kObsoleteLooksKey, platform::Value(12));

  Manager& made = makeManager();

  EXPECT_TRUE(made.listMemory().members().empty());
  EXPECT_TRUE(made.listMemory().removed().empty());
  EXPECT_TRUE(made.listMemory().customNames().empty());
  EXPECT_TRUE(made.listMemory().memberLooks().empty());
  EXPECT_FALSE(defaults().object(ListMemory::kObsoleteLooksKey).has_value());
}

TEST_F(ManagerWiringTest, DeferredStartsRunAtHalfASecondAndOnePointThree) {
  driver.launchApp("Busy", 3);
  driver.runUntilIdle();
  Manager& made = makeManager();
  int restores = 0;
  countLaunchRestores(made, restores);

  driver.advance(0.49);
  EXPECT_TRUE(made.barCache().items().empty());
  EXPECT_EQ(made.shieldWatch().generation(), 0);

  driver.advance(0.02);
  EXPECT_EQ(std::ranges::count(made.barCache().items(), std::string("com.example.busy"), &DodiRerBarItem::bundleID), 3)
      << "the bar is read at 0.5 s";
  EXPECT_EQ(made.shieldWatch().generation(), 1) << "then a fresh shield attempt";
  EXPECT_EQ(restores, 0);

  driver.advance(0.78);  // 1.29 s
  EXPECT_EQ(restores, 0);
  driver.advance(0.02);
  EXPECT_EQ(restores, 1) << "the launch restore at 1.3 s";
  driver.advance(5);
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(made.shieldWatch().generation(), 1);
}

TEST_F(ManagerWiringTest, DeferredStartsAndObserversDoNothingOnceTheManagerIsGone) {
  makeManager();
  manager.reset();
  // Each of these would reach a freed manager if its block held it strongly.
  driver.advance(2);
  auto& center = platform::NotificationCenter::shared();
  center.post(Manager::kOwnIconPixelsChanged);
  center.post(Manager::kOwnIconLayoutChanged);
  postLaunch(std::nullopt, std::nullopt);
  postLaunch("/Applications/Host.app", "/usr/local/bin/tool");
  driver.sleepAndWake();
  driver.setReduceTransparency(true);
  platform::DistributedCenter::shared().post(
      platform::Notification{platform::Workspace::kScreenIsUnlockedNotification, "loginwindow", {}});
  if (DodiRerAnchorBroadcast::onForeignGlyphChanged()) DodiRerAnchorBroadcast::onForeignGlyphChanged()("com.x", true);
  driver.advance(2);
  EXPECT_EQ(logged("APPS "), 0);
  EXPECT_EQ(logged("HOLD "), 0);
  EXPECT_EQ(logged("DISPLAY OPTIONS"), 0);
}

// --- Application starts and quits ---

struct WalkCase {
  const char* name;
  bool launchesAfterWalkStarts;
  int walks;
};

class AppChangeWalkTest : public ManagerWiringTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(AppChangeWalkTest, LaunchesDuringAReReadAddExactlyOneMore) {
  const WalkCase c = GetParam();
  const pid_t watched = driver.launchApp("Watched", 2);
  driver.runUntilIdle();
  Manager& made = makeManager();
  driver.advance(2);  // the deferred starts are done

  // How many messages one walk sends the watched host.
  const std::size_t before = driver.desktop().ax().messages(watched);
  bool walked = false;
  made.census().refreshCacheOffMain([&walked](std::vector<census::SlowHost>) { walked = true; });
  driver.runUntilIdle();
  ASSERT_TRUE(walked);
  const std::size_t perWalk = driver.desktop().ax().messages(watched) - before;
  ASSERT_GT(perWalk, 0u);

  const std::size_t start = driver.desktop().ax().messages(watched);
  const int generation = made.shieldWatch().generation();
  driver.launchApp("First", 1);
  if (c.launchesAfterWalkStarts) {
    // Queued behind the first launch's news, so they land while its re-read is in flight.
    platform::MainQueue::async([this] {
      driver.launchApp("Second", 1);
      driver.launchApp("Third", 1);
      driver.launchApp("Fourth", 1);
    });
  } else {
    driver.launchApp("Second", 1);
    driver.launchApp("Third", 1);
    driver.launchApp("Fourth", 1);
  }
  driver.runUntilIdle();

  EXPECT_EQ(driver.desktop().ax().messages(watched) - start, perWalk * c.walks);
  EXPECT_FALSE(made.appChangeWalks().inFlight());
  EXPECT_FALSE(made.appChangeWalks().walkAgain());
  EXPECT_EQ(made.shieldWatch().generation(), generation + 1) << "the follow-up runs once";
  EXPECT_EQ(made.pileBar().walkedAt(), platform::Clock::now());
}

INSTANTIATE_TEST_SUITE_P(Timing, AppChangeWalkTest,
                         ::testing::Values(WalkCase{"LaunchesBeforeTheWalkStartsAreSeenByIt", false, 1},
                                           WalkCase{"LaunchesDuringTheWalkGoOnceMore", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerWiringTest, AppChangeWhileHiddenReplansInsteadOfTheShield) {
  Manager& made = makeManager();
  driver.advance(2);
  made.hideReveal().setCollapsedForTesting(true);
  made.hideReveal().retries().setFallbackRetriesForTesting(2);
  const int generation = made.shieldWatch().generation();
  const platform::Date walkedAt = made.pileBar().walkedAt();

  driver.launchApp("Late", 1);
  driver.runUntilIdle();

  EXPECT_EQ(made.hideReveal().retries().fallbackRetries(), 0);
  EXPECT_EQ(made.shieldWatch().generation(), generation);
  EXPECT_EQ(made.pileBar().walkedAt(), walkedAt);
}

TEST_F(ManagerWiringTest, SkippedChangesAreLoggedAtOnceThenAtMostOnceAMinute) {
  Manager& made = makeManager();
  driver.advance(2);
  const std::string inside = "/Applications/Host.app";
  const std::string tool = "/usr/local/libexec/helper";

  postLaunch(inside, tool);
  EXPECT_EQ(logged("APPS 1 start(s)/quit(s) of tools run inside another app ignored - no walk, no re-plan (last " +
                   tool + ")"),
            1)
      << "the first skipped change is logged at once";
  EXPECT_FALSE(made.appChangeWalks().inFlight());

  driver.advance(59.5);
  postLaunch(inside, tool);
  EXPECT_EQ(logged("APPS "), 1);
  EXPECT_EQ(made.appChangeWalks().skipped(), 1);

  driver.advance(0.5);  // a whole minute after the line
  postLaunch(inside, "/opt/other");
  EXPECT_EQ(logged("APPS 2 start(s)/quit(s) of tools run inside another app ignored - no walk, no re-plan (last "
                   "/opt/other)"),
            1);
  EXPECT_EQ(made.appChangeWalks().skipped(), 0);
  EXPECT_FALSE(made.appChangeWalks().inFlight());
}

TEST_F(ManagerWiringTest, PathsAreComparedWithTheirLinksResolved) {
  namespace fs = std::filesystem;
  const fs::path apps = fs::path(home()) / "Apps";
  writeFile("Apps/Real.app/Contents/MacOS/tool", "");
  fs::create_directory_symlink(apps / "Real.app", apps / "Link.app");
  const std::string realTool = (apps / "Real.app/Contents/MacOS/tool").string();
  const std::string linkedTool = (apps / "Link.app/Contents/MacOS/tool").string();

  struct Case {
    const char* name;
    std::optional<std::string> bundle;
    std::optional<std::string> executable;
    bool walks;
  };
  const std::vector<Case> cases = {
      {"bundle through a link", (apps / "Link.app").string(), realTool, true},
      {"executable through a link", (apps / "Real.app").string(), linkedTool, true},
      {"another bundle", (apps / "Other.app").string(), realTool, false},
      {"no executable", (apps / "Other.app").string(), std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Manager& made = makeManager();
    driver.advance(2);
    const int skippedLines = logged("APPS ");
    postLaunch(c.bundle, c.executable);
    EXPECT_EQ(made.appChangeWalks().inFlight(), c.walks);
    EXPECT_EQ(logged("APPS ") - skippedLines, c.walks ? 0 : 1);
    driver.runUntilIdle();
    manager.reset();
    Manager::resetForTesting();
  }
}

// The manager listens to the workspace's launch notice, which the system posts for ordinary
// applications only: an agent's or a background process's start walks nothing.
TEST_F(ManagerWiringTest, OnlyAnOrdinaryApplicationsStartReReadsTheBar) {
  Manager& made = makeManager();
  driver.advance(2);
  std::optional<bool> walkingWhenNoticed;
  platform::NotificationCenter::shared().addObserver(
      platform::Workspace::kDidLaunchApplicationNotification,
      [&](const platform::Notification&) { walkingWhenNoticed = made.appChangeWalks().inFlight(); });
  const struct {
    const char* why;
    sim::BundleRole role;
    bool walks;
  } cases[] = {
      {"an ordinary application", sim::BundleRole::ordinary, true},
      {"an agent", sim::BundleRole::agent, false},
      {"a background-only process", sim::BundleRole::backgroundOnly, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    walkingWhenNoticed.reset();
    driver.launchApp("Busy", 1, {}, {c.role});
    driver.runUntilIdle();
    EXPECT_EQ(walkingWhenNoticed.value_or(false), c.walks);
    EXPECT_FALSE(made.appChangeWalks().inFlight());
  }
}

TEST_F(ManagerWiringTest, ANotificationWithoutAnApplicationStartsAReRead) {
  Manager& made = makeManager();
  driver.advance(2);
  platform::ValueDictionary junk{{platform::Workspace::kPidKey, platform::Value("not a pid")}};
  for (const auto& info : {platform::ValueDictionary{}, junk}) {
    platform::NotificationCenter::shared().post(
        platform::Notification{platform::Workspace::kDidTerminateApplicationNotification, {}, info});
    EXPECT_TRUE(made.appChangeWalks().inFlight());
    driver.runUntilIdle();
    EXPECT_FALSE(made.appChangeWalks().inFlight());
  }
  EXPECT_EQ(logged("APPS "), 0);
}

// --- Foreign glyph changes ---

TEST_F(ManagerWiringTest, GlyphChangesRefreshAtMostOnceASecond) {
  Manager& made = makeManager();
  driver.advance(2);
  DodiRerAnchorBroadcast::publish({{"com.example.busy", {300, 0, 20, 33}}});
  auto& changed = DodiRerAnchorBroadcast::onForeignGlyphChanged();
  ASSERT_TRUE(changed);

  const platform::Date t0 = platform::Clock::now();
  changed("com.example.busy", false);
  ASSERT_TRUE(made.foreignGlyphs().lastForeignGlyphRefreshAt().has_value());
  EXPECT_EQ(*made.foreignGlyphs().lastForeignGlyphRefreshAt(), t0) << "the first change runs at once";
  EXPECT_EQ(systemLogged("Tarnfold: glyph change from com.example.busy layout=0"), 1);

  driver.advance(0.4);
  changed("com.example.busy", true);
  EXPECT_EQ(*made.foreignGlyphs().lastForeignGlyphRefreshAt(), t0);
  ASSERT_TRUE(made.foreignGlyphs().foreignGlyphRefreshTimer());
  const auto timer = made.foreignGlyphs().foreignGlyphRefreshTimer();
  EXPECT_NEAR(timer->interval(), 0.6, 1e-9);
  EXPECT_TRUE(made.foreignGlyphs().foreignGlyphPendingLayout().contains("com.example.busy"));
  EXPECT_EQ(systemLogged("Tarnfold: glyph change from com.example.busy layout=1"), 1);

  driver.advance(0.2);
  changed("com.example.busy", false);
  EXPECT_EQ(made.foreignGlyphs().foreignGlyphRefreshTimer(), timer) << "a second change inside the second adds no timer";

  driver.advance(0.35);  // 0.95 s
  EXPECT_EQ(*made.foreignGlyphs().lastForeignGlyphRefreshAt(), t0);
  driver.advance(0.1);  // 1.05 s
  EXPECT_NEAR(*made.foreignGlyphs().lastForeignGlyphRefreshAt(), t0 + 1.0, 1e-9) << "the timer fires 0.6 s after the change at 0.4 s";
  EXPECT_FALSE(made.foreignGlyphs().foreignGlyphRefreshTimer());

  const platform::Date last = *made.foreignGlyphs().lastForeignGlyphRefreshAt();
  driver.advance(1.2 - (platform::Clock::now() - last));
  changed("com.example.busy", false);
  EXPECT_EQ(*made.foreignGlyphs().lastForeignGlyphRefreshAt(), platform::Clock::now()) << "1.2 s after the last refresh runs at once";
  EXPECT_FALSE(made.foreignGlyphs().foreignGlyphRefreshTimer());
}

TEST_F(ManagerWiringTest, AGlyphChangeBeforeTheLastRefreshRunsAtOnceAndCancelsTheTimer) {
  Manager& made = makeManager();
  driver.advance(2);
  DodiRerAnchorBroadcast::publish({{"com.example.busy", {300, 0, 20, 33}}});
  made.foreignGlyphs().foreignGlyphChanged("com.example.busy", false);
  driver.advance(0.4);
  made.foreignGlyphs().foreignGlyphChanged("com.example.busy", false);
  ASSERT_TRUE(made.foreignGlyphs().foreignGlyphRefreshTimer());
  const auto timer = made.foreignGlyphs().foreignGlyphRefreshTimer();

  // The wall clock moved back: the last refresh now lies in the future.
  made.foreignGlyphs().setLastForeignGlyphRefreshAtForTesting(platform::Clock::now() + 30);
  made.foreignGlyphs().foreignGlyphChanged("com.example.busy", false);
  EXPECT_EQ(*made.foreignGlyphs().lastForeignGlyphRefreshAt(), platform::Clock::now());
  EXPECT_FALSE(made.foreignGlyphs().foreignGlyphRefreshTimer());
  EXPECT_FALSE(timer->isValid());

  const platform::Date ranAt = *made.foreignGlyphs().lastForeignGlyphRefreshAt();
  driver.advance(2);
  EXPECT_EQ(*made.foreignGlyphs().lastForeignGlyphRefreshAt(), ranAt) << "the cancelled timer never fires";
}

TEST_F(ManagerWiringTest, AGlyphChangeFromAnIconWeDoNotDrawIsDropped) {
  Manager& made = makeManager();
  driver.advance(2);
  DodiRerAnchorBroadcast::publish({{"com.example.busy", {300, 0, 20, 33}}});

  made.foreignGlyphs().foreignGlyphChanged("com.example.stranger", true);

  EXPECT_EQ(systemLogged("Tarnfold: glyph change from com.example.stranger ignored - not a glyph we draw"), 1);
  EXPECT_EQ(systemLogged("layout="), 0);
  EXPECT_FALSE(made.foreignGlyphs().lastForeignGlyphRefreshAt().has_value());
  EXPECT_TRUE(made.foreignGlyphs().foreignGlyphPendingLayout().empty());
}

// --- Packed-cover refreshes ---

struct HoldCase {
  const char* name;
  bool inFlight;
  bool settling;
  bool roomHeld;
  const char* reason;
};

class PixelHoldTest : public ManagerWiringTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(PixelHoldTest, AskedWhileBlockedIsQueuedWithItsReason) {
  const HoldCase c = GetParam();
  Manager& made = makeManager();
  driver.advance(2);
  showPackedCover(made);
  made.sweepStart().setTightInFlight(c.inFlight);
  made.sweepDriver().spacer()->stateForTesting().isSettling = c.settling;
  if (c.roomHeld) made.pileRoom().setHeldSinceForTesting(platform::Clock::now());

  // Through the observer of our own icons' pixels.
  platform::NotificationCenter::shared().post(Manager::kOwnIconPixelsChanged);

  EXPECT_EQ(logged(std::string("HOLD refreshPixels queued - ") + c.reason), 1);
  EXPECT_EQ(logged("HOLD refreshPixels queued"), 1);
  EXPECT_EQ(logged("WHY refreshPixels"), 0);
  EXPECT_TRUE(made.packedRefreshes().tightPixelRefreshPending());
  EXPECT_EQ(made.sweepStart().tightInFlight(), c.inFlight);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, PixelHoldTest,
    ::testing::Values(HoldCase{"CaptureInFlight", true, false, false, "a capture is in flight"},
                      HoldCase{"SweepSettling", false, true, false, "the sweep is settling"},
                      HoldCase{"RoomHeld", false, false, true, "the sweep is settling"},
                      HoldCase{"SettlingNamedOverACapture", true, true, false, "the sweep is settling"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerWiringTest, PixelRefreshWithoutAPackedCoverIsDropped) {
  Manager& made = makeManager();
  driver.advance(2);
  made.packedRefreshes().setTightPixelRefreshPending(true);

  made.packedRefreshes().refreshTightPixels(false, 7);

  EXPECT_EQ(logged("HOLD refreshPixels dropped - no tight cover"), 1);
  EXPECT_EQ(systemLogged("Tarnfold: pixels refresh refused - no tight cover to re-shoot"), 1);
  EXPECT_FALSE(made.packedRefreshes().tightPixelRefreshPending());
  EXPECT_FALSE(made.sweepStart().tightInFlight());
}

TEST_F(ManagerWiringTest, PixelRefreshOfAShownPackedCoverCountsGenerationsUnlessRetrying) {
  Manager& made = makeManager();
  driver.advance(2);
  showPackedCover(made);
  made.packedRefreshes().setTightPixelRefreshRetriesForTesting(2);
  made.packedRefreshes().setTightPixelNoOwnIconsReplansForTesting(1);
  const int generation = made.packedRefreshes().tightPixelRefreshRetryGeneration();

  made.packedRefreshes().refreshTightPixels(false, 41);
  EXPECT_EQ(logged("WHY refreshPixels asked from line 41\n"), 1);
  EXPECT_EQ(made.packedRefreshes().tightPixelRefreshRetryGeneration(), generation + 1);
  EXPECT_EQ(made.packedRefreshes().tightPixelRefreshRetries(), 0);
  EXPECT_EQ(made.packedRefreshes().tightPixelNoOwnIconsReplans(), 0);
  EXPECT_EQ(made.cover->packed().barChanges(), 1);
  EXPECT_TRUE(made.sweepStart().tightInFlight()) << "one capture at a time";
  driver.runUntilIdle();
  EXPECT_FALSE(made.sweepStart().tightInFlight());

  made.packedRefreshes().setTightPixelRefreshRetriesForTesting(2);
  made.packedRefreshes().refreshTightPixels(true, 42);
  EXPECT_EQ(logged("WHY refreshPixels asked from line 42 (retry)"), 1);
  EXPECT_EQ(made.packedRefreshes().tightPixelRefreshRetryGeneration(), generation + 1);
  EXPECT_EQ(made.packedRefreshes().tightPixelRefreshRetries(), 2);
  EXPECT_EQ(made.cover->packed().barChanges(), 1);
}

TEST_F(ManagerWiringTest, LayoutRefreshWhileAWalkRunsIsQueued) {
  Manager& made = makeManager();
  driver.advance(2);
  const int layoutGeneration = made.packedRefreshes().tightLayoutRefreshRetryGeneration();
  const int pixelGeneration = made.packedRefreshes().tightPixelRefreshRetryGeneration();
  made.packedRefreshes().setTightLayoutWalkingForTesting(true);
  made.packedRefreshes().setTightLayoutRefreshRetriesForTesting(3);

  platform::NotificationCenter::shared().post(Manager::kOwnIconLayoutChanged);

  EXPECT_EQ(logged("HOLD refreshLayout queued - a layout walk is running"), 1);
  EXPECT_TRUE(made.packedRefreshes().tightLayoutRefreshPending());
  EXPECT_EQ(made.packedRefreshes().tightLayoutRefreshRetryGeneration(), layoutGeneration + 1);
  EXPECT_EQ(made.packedRefreshes().tightPixelRefreshRetryGeneration(), pixelGeneration + 1);
  EXPECT_EQ(made.packedRefreshes().tightLayoutRefreshRetries(), 0);

  // With no packed cover to re-lay, nothing walks.
  made.packedRefreshes().setTightLayoutWalkingForTesting(false);
  made.packedRefreshes().setTightLayoutRefreshPending(false);
  made.packedRefreshes().refreshTightLayout(true, 9);
  EXPECT_FALSE(made.packedRefreshes().tightLayoutWalking());
  EXPECT_EQ(logged("HOLD refreshLayout"), 1);
}

// --- Wake and display options ---

TEST_F(ManagerWiringTest, WakeWhileShownTriesTheShieldAgain) {
  Manager& made = makeManager();
  driver.advance(2);
  made.hideReveal().retries().setFallbackRetriesForTesting(3);
  const int generation = made.shieldWatch().generation();

  driver.sleepAndWake();
  driver.runUntilIdle();

  EXPECT_EQ(made.hideReveal().retries().fallbackRetries(), 0);
  EXPECT_EQ(made.shieldWatch().generation(), generation + 1);
}

TEST_F(ManagerWiringTest, WakeUnderAPackedCoverRefreshesItsPixels) {
  Manager& made = makeManager();
  driver.advance(2);
  showPackedCover(made);
  const int generation = made.shieldWatch().generation();

  driver.sleepAndWake();
  driver.runUntilIdle();

  EXPECT_EQ(logged("WHY refreshPixels asked from line "), 1);
  EXPECT_EQ(made.shieldWatch().generation(), generation) << "no shield attempt while hidden";
}

TEST_F(ManagerWiringTest, DisplayOptionsAreLoggedAndSettleOneSecondLater) {
  Manager& made = makeManager();
  driver.advance(2);
  int restores = 0;
  countLaunchRestores(made, restores);
  defaults().set(HideSettings::kArmedKey, platform::Value(true));
  made.hideReveal().setUnhiddenByRefusal(true);
  made.hideReveal().retries().setFallbackRetriesForTesting(3);

  driver.setReduceTransparency(true);
  driver.runUntilIdle();
  EXPECT_EQ(logged("DISPLAY OPTIONS changed  reduceTransparency true  increaseContrast false"), 1);
  driver.advance(1.1);
  EXPECT_EQ(made.hideReveal().retries().fallbackRetries(), 0);
  EXPECT_EQ(restores, 0) << "Reduce Transparency on keeps the refused hide off";

  made.hideReveal().retries().setFallbackRetriesForTesting(3);
  driver.setReduceTransparency(false);
  driver.runUntilIdle();
  EXPECT_EQ(logged("DISPLAY OPTIONS changed  reduceTransparency false  increaseContrast false"), 1);
  driver.advance(0.95);
  EXPECT_EQ(made.hideReveal().retries().fallbackRetries(), 3);
  EXPECT_EQ(restores, 0);
  driver.advance(0.1);
  EXPECT_EQ(made.hideReveal().retries().fallbackRetries(), 0);
  EXPECT_EQ(restores, 1) << "the refused hide gets its chance back";

  driver.setIncreaseContrast(true);
  driver.runUntilIdle();
  EXPECT_EQ(logged("DISPLAY OPTIONS changed  reduceTransparency false  increaseContrast true"), 1);
  made.hideReveal().setUnhiddenByRefusal(false);
  driver.advance(1.1);
  EXPECT_EQ(restores, 1) << "nothing was refused";
}

TEST_F(ManagerWiringTest, BelowTwentySevenScreensWokeAndDisplayOptionsChangeNothing) {
  useMacOS(26);
  Manager& made = makeManager();
  driver.advance(2);
  int restores = 0;
  countLaunchRestores(made, restores);
  defaults().set(HideSettings::kArmedKey, platform::Value(true));
  made.hideReveal().setUnhiddenByRefusal(true);
  made.hideReveal().setCollapsedForTesting(true);
  made.hideReveal().retries().setFallbackRetriesForTesting(3);
  const std::string logBefore = log();

  platform::NotificationCenter::shared().post(platform::Workspace::kScreensDidWakeNotification);
  driver.setReduceTransparency(true);
  driver.runUntilIdle();
  driver.setReduceTransparency(false);
  driver.setIncreaseContrast(true);
  driver.advance(3);

  EXPECT_EQ(log(), logBefore);
  EXPECT_EQ(made.hideReveal().retries().fallbackRetries(), 3);
  EXPECT_TRUE(made.collapsed());
  EXPECT_EQ(restores, 0);
  EXPECT_FALSE(made.cover);
}

// --- The sweep's callbacks ---

TEST_F(ManagerWiringTest, SweepCallbacksAnswerFromTheManagerAndNothingOnceItIsGone) {
  Manager& made = makeManager();
  driver.runUntilIdle();
  ASSERT_TRUE(made.sweepDriver().spacer());
  DodiRerSweep& sweep = *made.sweepDriver().spacer();

  const auto edges = made.hooks.coverOwnIconEdges();
  ASSERT_FALSE(edges.empty());
  double leftmost = edges.front().minX;
  for (const auto& edge : edges) leftmost = std::min(leftmost, edge.minX);
  ASSERT_TRUE(sweep.ownMinX());
  EXPECT_EQ(*sweep.ownMinX(), leftmost);

  const auto screens = platform::Screens::all();
  ASSERT_TRUE(screens.front().notchRightEdge);
  EXPECT_EQ(sweep.notchRightX(), screens.front().notchRightEdge);

  EXPECT_TRUE(sweep.ownItemsShowing().empty()) << "no callback counts as none showing";
  made.hooks.ownItemsShowing = [] { return std::set<std::string>{"usage"}; };
  EXPECT_EQ(sweep.ownItemsShowing(), std::set<std::string>{"usage"});

  EXPECT_FALSE(sweep.closeApplePile());
  EXPECT_FALSE(sweep.shieldChevron()) << "no cover, nothing to shield";

  made.sweepRuns().setRetriesForTesting(4);
  sweep.stateForTesting().isUp = true;  // only a raised sweep says it went down
  sweep.reSweep();
  EXPECT_EQ(logged("SWEEP down  reason far spacers refused after a screen change"), 1);
  EXPECT_EQ(made.sweepRuns().retries(), 0);

  made.hooks.coverOwnIconEdges = nullptr;
  EXPECT_FALSE(sweep.ownMinX());

  // A callback someone kept answers empty once the manager is gone.
  const auto ownMinX = sweep.ownMinX;
  const auto notchRightX = sweep.notchRightX;
  const auto showing = sweep.ownItemsShowing;
  manager.reset();
  EXPECT_FALSE(ownMinX());
  EXPECT_EQ(notchRightX(), screens.front().notchRightEdge) << "the notch is the screen's, not the manager's";
  EXPECT_TRUE(showing().empty());
}

TEST_F(ManagerWiringTest, WithoutANotchTheSweepTakesTheMenusEnd) {
  driver.setNotch(1, 0);
  const pid_t front = driver.launchApp("Front", 1);
  driver.activateApp(front);
  driver.setMenusEnd(350);
  Manager& made = makeManager();
  driver.runUntilIdle();

  const double menusEnd = made.sweepDriver().frontmostMenusMaxX();
  ASSERT_GT(menusEnd, 0);
  EXPECT_EQ(made.sweepDriver().spacer()->notchRightX(), menusEnd);
}

}  // namespace
