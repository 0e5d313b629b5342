// What the application asks of the manager: opening a hidden item from a quick-search pick,
// the tight-spacing switch, re-planning a shown cover, own icons about to move and screen
// changes, on the simulated desktop and the virtual clock.

#include "menu-bar/away/AwayWait.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/manager/LockWait.h"

#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/CoverRefusal.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/manager/HideNotice.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedRefusals.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"
#include "platform/sim/AXWorld.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using managertest::LoggingManagerWorldTest;
using platform::Rect;

// The two hide helpers take the names of the base fixture's own and call those by qualified name,
// then pin down the state these tests start from. The log keeps growing for the length of a test,
// even across manager.reset(), so tests that loop over cases take a count before the step and
// compare with it afterwards.
class OperationsTest : public LoggingManagerWorldTest {
 protected:
  Manager& hiddenUnderPlainCover() {
    Manager& hider = LoggingManagerWorldTest::hiddenUnderPlainCover();
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and will not
    // compile in a function returning a reference. A failure here is recorded and the test runs
    // on.
    EXPECT_FALSE(hider.sweepStart().packedLayoutShowing());
    return hider;
  }
  // The packed hide with the sweep settled and no refresh queued: the hide's own follow-ups are
  // not what these tests watch.
  Manager& hiddenUnderPackedCover() {
    Manager& hider = LoggingManagerWorldTest::hiddenUnderPackedCover();
    // The spacer is checked for null before it is lowered, as in the loop over macOS versions
    // below.
    if (hider.sweepDriver().spacer()) hider.sweepDriver().spacer()->down("test");
    hider.packedRefreshes().setTightLayoutRefreshPending(false);
    return hider;
  }
  // Hidden as far as the manager knows, with no cover and nothing left on the clock, so every
  // later line comes from the step under test.
  Manager& quietlyHidden() {
    Manager& hider = makeManager();
    // The new manager's own start-up work drains while it still counts as not hidden. Setting the
    // flag first would let that work act on a hidden bar and leave lines behind.
    driver.runUntilIdle();
    hider.hideReveal().setCollapsedForTesting(true);
    return hider;
  }
  // Our own icon moved up against the notch, so the plain cover has no room left and refuses.
  void squeezeTheStretch() {
    // The hook belongs to this one manager, so call this after the manager is made, and again
    // after a reset. The icon's edges are 820 and 842, so it is 22 points wide.
    manager->hooks.coverOwnIconEdges = [] { return std::vector<ownicons::OwnIconEdge>{{"Quorvel", 820, 842}}; };
  }
  // A second display whose bar the system now shows our icons on.
  void showOurIconsOnSide() {
    // The new display starts at x 1440. Tests call this before making their manager, so that the
    // manager finds the icons already away, and the run to idle lets the desktop finish the switch
    // first.
    const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
    driver.setActiveBarDisplay(side);
    driver.runUntilIdle();
  }
  // An application whose items Accessibility reports at these places, with these identifiers.
  void launchWithItems(const std::string& name, const std::vector<std::pair<Rect, std::string>>& items) {
    // Tests then address the application by a bundle identifier ending in its lowercased name:
    // "Placed" is opened as com.example.placed. A frame of Rect::make(700, 0, 20, 24) starts at
    // 700 and is 20 wide, which the log prints as 700..720.
    const pid_t pid = driver.launchApp(name, 1);
    sim::AXNode bar;
    bar.role = "AXMenuBar";
    for (const auto& [frame, identifier] : items) {
      sim::AXNode item;
      item.role = "AXMenuBarItem";
      item.frame = frame;
      item.identifier = identifier;
      item.actions = {"AXPress"};
      bar.children.push_back(item);
    }
    sim::AXNode application;
    application.role = "AXApplication";
    application.extrasBar = {bar};
    driver.setAXTree(pid, application);
    driver.runUntilIdle();
  }
  // Counts what the simulated desktop received, where logged(" pressed at ") counts what the
  // manager wrote. The count runs from the start of the test.
  int presses() const {
    int count = 0;
    for (const auto& line : driver.happenings()) {
      if (line.starts_with("ax AXPress")) ++count;
    }
    return count;
  }
  // The fixed file name and number stand in for a call site, so a re-plan's log line must end in
  // "from Caller.cpp:42". The three flags are easily swapped in a call: tight retry, application
  // activation, Space change.
  void replan(bool retryTight, bool fromAppActivation, bool fromSpaceChange) {
    manager->replanCoverIfShown(retryTight, fromAppActivation, fromSpaceChange, "Caller.cpp", 42);
  }
};

// --- Opening a hidden item picked in quick search ---

TEST_F(OperationsTest, AnItemOutsideTheListIsPressedWithoutIdentifierOrRecordedPlace) {
  makeManager();
  launchWithItems("Placed", {{Rect::make(700, 0, 20, 24), "placed.one"}});
  // Emptied after the launch, because launching runs the driver to idle. With no entry left, the
  // list can supply neither an identifier nor a place.
  manager->barCache().clear();
  // A leftover value is planted so that the last check proves the opening cleared it.
  manager->itemOpening().setPileOpeningForTesting("left over");

  manager->openHiddenItem("com.example.placed", std::nullopt);

  // Matched by neither identifier nor position: only what the owner shows decided.
  EXPECT_EQ(logged("OPEN com.example.placed no detail pressed at 700..720 look 0, matched by only openable item"), 1);
  EXPECT_FALSE(manager->itemOpening().pileOpening().has_value());
}

// The owner shows two items here, so the "only openable item" match of the test above cannot
// decide. The list entry has to, and it matches only when the detail is equal too: asking with
// none finds nothing, asking for "Two" gives placed.two at 760..780.
TEST_F(OperationsTest, AListEntryOfTheSameOwnerAndDetailGivesTheIdentifierAndPlace) {
  makeManager();
  launchWithItems("Placed", {{Rect::make(700, 0, 20, 24), "placed.one"}, {Rect::make(760, 0, 20, 24), "placed.two"}});
  DodiRerBarItem listed;
  listed.key = "placed.two";
  listed.bundleID = "com.example.placed";
  listed.appName = "Placed";
  listed.detail = "Two";
  listed.identifier = "placed.two";
  listed.displayName = "Placed";
  listed.frame = Rect::make(760, 0, 20, 24);
  manager->barCache().replace({listed});

  // A detail that differs (absent against present) is another item: nothing resolves.
  manager->openHiddenItem("com.example.placed", std::nullopt);
  // A small step of the clock, so that a press put off to a later turn would show up before the
  // count is read.
  driver.advance(0.01);
  EXPECT_EQ(logged(" pressed at "), 0);

  manager->openHiddenItem("com.example.placed", std::string("Two"));
  EXPECT_EQ(logged("OPEN com.example.placed Two pressed at 760..780 look 0, matched by identifier"), 1);
}

TEST_F(OperationsTest, OnMac27ARaisedSweepIsLoweredAndThePressWaitsFourTenths) {
  hiddenUnderPlainCover();
  launchWithItems("Placed", {{Rect::make(700, 0, 20, 24), "placed.one"}});
  // The raised state is written directly, so the opening finds a sweep to lower without a real run
  // having to finish first.
  manager->sweepDriver().spacer()->stateForTesting().isUp = true;

  manager->openHiddenItem("com.example.placed", std::nullopt);

  EXPECT_EQ(logged("SWEEP down  reason opening a hidden item"), 1);
  EXPECT_TRUE(manager->sweepDriver().resweepWatch().monitor().has_value());
  // The two steps bracket the wait: at 0.39 s nothing is pressed, at 0.41 s there is one press.
  driver.advance(0.39);
  EXPECT_EQ(logged(" pressed at "), 0);
  driver.advance(0.02);
  EXPECT_EQ(logged(" pressed at "), 1);
  driver.runUntilIdle();
  // Running to idle and counting on the desktop's side shows that no later look presses the item a
  // second time.
  EXPECT_EQ(presses(), 1);
  EXPECT_TRUE(manager->collapsed()) << "opened without revealing";
}

TEST_F(OperationsTest, TheSweepDownPressesAtOnceWithoutRevealingOn27AndRevealsFirstBefore) {
  for (const int macOS : {27, 26}) {
    SCOPED_TRACE(macOS);
    // The old manager goes before the version changes, so the next one is built wholly under the
    // version being tested.
    manager.reset();
    useMacOS(macOS);
    makeManager();
    driver.runUntilIdle();
    manager->hideReveal().setCollapsedForTesting(true);
    if (manager->sweepDriver().spacer()) manager->sweepDriver().spacer()->down("test");
    // The version is part of the name, giving Placed27 and Placed26. The application of the first
    // pass is still running in the second and must not be the one that matches.
    launchWithItems("Placed" + std::to_string(macOS), {{Rect::make(700, 0, 20, 24), "placed"}});
    const int before = logged(" pressed at ");

    manager->openHiddenItem("com.example.placed" + std::to_string(macOS), std::nullopt);

    // The clock has not moved since the call, so a press found here was made during it. The next
    // check tells the versions apart: still hidden on 27, revealed on 26.
    EXPECT_EQ(logged(" pressed at "), before + 1) << "pressed on this turn";
    EXPECT_EQ(manager->collapsed(), macOS >= 27);
  }
}

// --- The tight-spacing switch ---

TEST_F(OperationsTest, TheSwitchChangesNothingInFlightNotHiddenOrWithTheCoverDown) {
  struct Case {
    const char* name;
    bool inFlight;
    bool collapsed;
    bool coverShown;
  };
  // The switch acts when no run is in flight, the bar is hidden and the cover is shown. Each row
  // breaks exactly one of these, so a failure points to the guard that let it through.
  for (const Case& row : {Case{"in flight", true, true, true}, Case{"not hidden", false, false, true},
                          Case{"cover not shown", false, true, false}}) {
    SCOPED_TRACE(row.name);
    manager.reset();
    // Denying capture with tight spacing off makes the hide use the plain cover. Both are then
    // turned on, the combination that would start a packed try if the row's guard did not hold.
    driver.deny(sim::Permission::screenRecording);
    defaults().set(HideSettings::kTightSpacingKey, false);
    hiddenUnderPlainCover();
    driver.grant(sim::Permission::screenRecording);
    defaults().set(HideSettings::kTightSpacingKey, true);
    // Three is a marker: a switch that acts sets the count back to 0, as the parameterised test
    // below shows.
    manager->hideReveal().retries().setFallbackRetriesForTesting(3);
    manager->sweepStart().setTightInFlight(row.inFlight);
    manager->hideReveal().setCollapsedForTesting(row.collapsed);
    if (!row.coverShown) manager->cover->hide();
    // Counting line ends counts whole log lines, so any new line fails the comparison, whatever it
    // says.
    const int lines = logged("\n");

    manager->applyTightSpacingSetting();

    EXPECT_EQ(manager->hideReveal().retries().fallbackRetries(), 3);
    EXPECT_EQ(manager->sweepStart().tightInFlight(), row.inFlight);
    EXPECT_EQ(logged("\n"), lines) << log();
    EXPECT_TRUE(notices.empty());
  }
}

// How the outcomes differ to the test: nothing leaves the planted retry count alone, packedRetry
// starts a run without a re-plan line, packedReplan starts one with that line, and plainShown
// takes down the packed layout with no run started.
enum class SwitchOutcome { nothing, packedRetry, packedReplan, plainShown };

// packed is the cover the bar is hidden under at the start. tightOn and capture are applied after
// the hide, so they describe the change the switch meets, not how the cover came about.
struct SwitchCase {
  const char* name;
  bool packed;
  bool tightOn;
  bool capture;
  SwitchOutcome outcome;
};

class TightSwitchTest : public OperationsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(TightSwitchTest, MovesTheShownCoverToOrFromThePackedPicture) {
  const SwitchCase& row = GetParam();
  if (row.packed) {
    hiddenUnderPackedCover();
  } else {
    hiddenUnderPlainCover();
  }
  // Set after the hide on purpose: set earlier, it would influence which cover the hide chose.
  defaults().set(HideSettings::kTightSpacingKey, row.tightOn);
  if (row.capture) {
    driver.grant(sim::Permission::screenRecording);
  } else {
    driver.deny(sim::Permission::screenRecording);
  }
  // With 3 planted, a count of 0 afterwards means the switch acted and 3 means it left things
  // alone.
  manager->hideReveal().retries().setFallbackRetriesForTesting(3);

  manager->applyTightSpacingSetting();

  const bool acted = row.outcome != SwitchOutcome::nothing;
  EXPECT_EQ(manager->hideReveal().retries().fallbackRetries(), acted ? 0 : 3);
  // Read before the clock moves, while a started run is still in flight. That is also why a
  // packedRetry row still expects no packed layout below: the try has begun but has not replaced
  // the plain cover.
  EXPECT_EQ(manager->sweepStart().tightInFlight(),
            row.outcome == SwitchOutcome::packedRetry || row.outcome == SwitchOutcome::packedReplan);
  EXPECT_EQ(logged("WHY replan asked from "), row.outcome == SwitchOutcome::packedReplan ? 1 : 0);
  EXPECT_TRUE(coverUp());
  EXPECT_EQ(manager->sweepStart().packedLayoutShowing(), row.packed && row.outcome != SwitchOutcome::plainShown);
  EXPECT_TRUE(notices.empty());
  driver.runUntilIdle();
  EXPECT_FALSE(manager->sweepStart().tightInFlight()) << "the run clears it";
}

// The packed picture needs both tight spacing and capture. With both, a plain cover tries packed
// and a packed one re-plans. With either missing, a plain cover stays as it is and a packed one
// goes plain. The row names become test names, which may hold no spaces, hence the underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TightSwitchTest,
    ::testing::Values(SwitchCase{"plain_on_with_capture_tries_packed", false, true, true, SwitchOutcome::packedRetry},
                      SwitchCase{"plain_off_on_a_notch", false, false, true, SwitchOutcome::nothing},
                      SwitchCase{"plain_without_capture", false, true, false, SwitchOutcome::nothing},
                      SwitchCase{"packed_on_replans_packed", true, true, true, SwitchOutcome::packedReplan},
                      SwitchCase{"packed_off_on_a_notch_goes_plain", true, false, true, SwitchOutcome::plainShown},
                      SwitchCase{"packed_capture_revoked_goes_plain", true, true, false, SwitchOutcome::plainShown}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OperationsTest, ARefusedPlainCoverKeepsThePackedOneAndSaysSo) {
  hiddenUnderPackedCover();
  defaults().set(HideSettings::kTightSpacingKey, false);
  // Squeezed only once the packed cover is up, so that the refusal meets the switch back to plain
  // and not the hide itself.
  squeezeTheStretch();

  manager->applyTightSpacingSetting();

  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, HideNotice::Kind::tightOffKeptPacked);
  EXPECT_EQ(notices[0].refusal.kind, CoverRefusal::Kind::regionTooNarrow);
  EXPECT_EQ(systemLogged("Tarnfold: tight spacing off, but the plain cover refused (" + notices[0].refusal.printed() +
                         ") — keeping the packed cover rather than un-hiding the bar"),
            1);
  EXPECT_TRUE(manager->collapsed());
  EXPECT_TRUE(manager->sweepStart().packedLayoutShowing());
  // A refusal for lack of width does not suspend the cover. The next test has the refusal that
  // does.
  EXPECT_FALSE(manager->cover->solidBarPause().suspendedForSolidBar());
}

TEST_F(OperationsTest, ABarGoneFromTheScreenAlsoSuspendsTheCover) {
  hiddenUnderPackedCover();
  // Without the grant the packed picture can no longer be kept current; the plain cover is
  // asked whatever the notch, which a bar gone from the screen no longer shows.
  driver.deny(sim::Permission::screenRecording);
  driver.display(1)->barHeight = 0;

  manager->applyTightSpacingSetting();

  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].refusal, CoverRefusal::barNotOnScreen());
  EXPECT_EQ(systemLogged("Tarnfold: tight spacing off, but the plain cover refused (barNotOnScreen) — keeping the "
                         "packed cover rather than un-hiding the bar"),
            1);
  // The bar counts as gone at height 0, and this refusal pauses the cover as well as keeping it.
  // The packed layout still counts as showing during the pause.
  EXPECT_TRUE(manager->cover->solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(logged("COVER suspended - bar left the screen"), 1);
  EXPECT_TRUE(manager->sweepStart().packedLayoutShowing());
}

// --- Re-planning a shown cover ---

TEST_F(OperationsTest, BeforeMac27ASpaceChangeOnlyResetsItsCountersAndLogs) {
  useMacOS(26);
  makeManager();
  manager->hideReveal().setCollapsedForTesting(true);
  // Writing the region is enough for the manager to count the cover as up, which the log line's
  // "cover up" confirms, without going through a hide.
  manager->ensureCover().shownRegionForTesting() = CoverRegion{600, 900, 24};
  // The order matters. The expected counts of the SPACE line are totals, 0 and then 1, so running
  // the true pass first would leave its line behind for the false pass to find.
  for (const bool fromSpaceChange : {false, true}) {
    SCOPED_TRACE(fromSpaceChange);
    // Values other than zero, so that a reset by the Space change can be told from counters that
    // were never touched.
    manager->packedRefusals().setSolidBarFollowUpsForTesting(2);
    manager->packedReplanning().setSpaceReturnReplansForTesting(3);
    const int lines = logged("\n");

    replan(true, false, fromSpaceChange);
    driver.runUntilIdle();

    EXPECT_EQ(manager->packedRefusals().solidBarFollowUps(), fromSpaceChange ? 0 : 2);
    EXPECT_EQ(manager->packedReplanning().spaceReturnReplans(), fromSpaceChange ? 0 : 3);
    EXPECT_EQ(logged("\n"), lines + (fromSpaceChange ? 1 : 0));
    EXPECT_EQ(logged("SPACE change - collapsed true, cover up"), fromSpaceChange ? 1 : 0);
    EXPECT_FALSE(manager->sweepStart().tightInFlight());
    EXPECT_FALSE(manager->packedRefreshes().tightLayoutRefreshPending());
    EXPECT_TRUE(manager->collapsed());
  }
}

TEST_F(OperationsTest, ASpaceChangeOverAPackedCoverReplansItWithTheCallersPlace) {
  Manager& hider = hiddenUnderPackedCover();
  hider.packedRefusals().setSolidBarFollowUpsForTesting(1);
  hider.packedReplanning().setSpaceReturnReplansForTesting(1);

  // The tight retry flag is false, yet the re-plan is asked for: over a packed cover the Space
  // change suffices.
  replan(false, false, true);

  EXPECT_EQ(logged("SPACE change - collapsed true, cover up"), 1);
  EXPECT_EQ(logged("WHY replan asked from Caller.cpp:42"), 1);
  EXPECT_EQ(hider.packedRefusals().solidBarFollowUps(), 0);
  EXPECT_EQ(hider.packedReplanning().spaceReturnReplans(), 0);
  // The run stays in flight because the clock has not moved, and the second ask below depends on
  // that. Running the driver to idle before it would make it a fresh re-plan instead of a queued
  // one.
  EXPECT_TRUE(hider.sweepStart().tightInFlight());

  // A second ask while the first runs is owed, not started.
  replan(true, false, false);
  EXPECT_EQ(logged("WHY replan queued behind a capture, from Caller.cpp:42"), 1);
  EXPECT_TRUE(hider.packedRefreshes().tightLayoutRefreshPending());
  driver.runUntilIdle();
  EXPECT_FALSE(hider.sweepStart().tightInFlight());
}

TEST_F(OperationsTest, ASpaceChangeWithNothingHiddenLogsTheCoverNotUp) {
  makeManager();
  replan(false, false, true);
  EXPECT_EQ(logged("SPACE change - collapsed false, cover not up"), 1);
  // A Space change reads the cover without creating it, so the pointer must still be null here.
  EXPECT_EQ(manager->cover, nullptr) << "no cover is made for a Space change";
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
}

TEST_F(OperationsTest, AnAskInFlightOverAPlainCoverIsDroppedQuietly) {
  Manager& hider = hiddenUnderPlainCover();
  // Only the flag is set, with no run behind it. Over a packed cover the same ask would be logged
  // as queued and leave a refresh pending; over a plain one it leaves neither.
  hider.sweepStart().setTightInFlight(true);
  replan(true, false, false);
  EXPECT_EQ(logged("WHY replan"), 0);
  EXPECT_FALSE(hider.packedRefreshes().tightLayoutRefreshPending());
}

TEST_F(OperationsTest, WorkThatMustWaitOwesALayoutRefreshInstead) {
  struct Case {
    // A plain function pointer is enough because the lambdas capture nothing. They get the manager
    // and the driver as arguments, since each pass makes a new manager.
    const char* name;
    void (*block)(Manager&, sim::Driver&);
  };
  const Case cases[] = {
      {"sweep settling",
       [](Manager& m, sim::Driver&) { m.sweepDriver().spacer()->stateForTesting().isSettling = true; }},
      {"room held", [](Manager& m, sim::Driver&) { m.pileRoom().setHeldSinceForTesting(platform::Clock::now()); }},
      {"screen locked", [](Manager&, sim::Driver& d) { d.setScreenLocked(true); }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    manager.reset();
    // Unlocked before hiding, so that no row starts under a lock left by another, wherever the
    // locking row stands in the list.
    driver.setScreenLocked(false);
    hiddenUnderPackedCover();
    row.block(*manager, driver);
    const int asked = logged("WHY replan asked");

    replan(true, false, false);

    EXPECT_EQ(logged("WHY replan asked"), asked);
    EXPECT_FALSE(manager->sweepStart().tightInFlight());
    // A locked screen holds the work for the unlock instead.
    const bool locked = std::string(row.name) == "screen locked";
    // The owed work lands in one of two places and never both: a pending layout refresh for a
    // settling sweep or a held room, the lock wait for a locked screen.
    EXPECT_EQ(manager->packedRefreshes().tightLayoutRefreshPending(), !locked);
    EXPECT_EQ(manager->lockWait().coverWaitsForUnlock(), locked);
  }
  driver.setScreenLocked(false);
}

TEST_F(OperationsTest, PackedRetriesOverThePlainCoverStopAfterThreeFailures) {
  struct Case {
    int retries;
    bool tightOn;
    bool capture;
    bool packedTried;
  };
  // The first two rows mark the limit: after 2 failures a packed try still runs, after 3 it does
  // not. The other two have no failures at all and fall back to the plain re-plan because the
  // setting is off or capture is missing.
  for (const Case& row : {Case{2, true, true, true}, Case{3, true, true, false}, Case{0, false, true, false},
                          Case{0, true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "retries " << row.retries << " tight " << row.tightOn << " capture "
                                    << row.capture);
    manager.reset();
    driver.deny(sim::Permission::screenRecording);
    defaults().set(HideSettings::kTightSpacingKey, false);
    // Hidden with the setting off and capture denied, so that the cover is plain whatever the row
    // asks for next.
    hiddenUnderPlainCover();
    defaults().set(HideSettings::kTightSpacingKey, row.tightOn);
    if (row.capture) driver.grant(sim::Permission::screenRecording);
    manager->hideReveal().retries().setFallbackRetriesForTesting(row.retries);
    // The plain re-plan is refused here, so it shows as an un-hide when it runs.
    squeezeTheStretch();
    const int unhid = logged("UNHID fill re-plan refused");

    replan(true, false, false);

    // Exactly one of two things happens: a packed run starts, or the plain re-plan runs, is
    // refused and un-hides the bar. The refusal is counted as a difference because earlier rows
    // leave their lines in the log.
    EXPECT_EQ(manager->sweepStart().tightInFlight(), row.packedTried);
    EXPECT_EQ(logged("UNHID fill re-plan refused") - unhid, row.packedTried ? 0 : 1);
    driver.runUntilIdle();
  }
}

TEST_F(OperationsTest, AnActivationOverAPackedCoverChecksInsteadOfReplanning) {
  Manager& hider = hiddenUnderPackedCover();
  // Nothing reaches under the cover and the backdrop was just refreshed, so the checks find
  // nothing to do.
  driver.setMenusEnd(120);
  // This stamp is taken from uptime, not from Clock::now() as the held room and the screen
  // settling are. Mixing the two would put the refresh at the wrong moment.
  hider.packedReplanning().setLastActivationRefreshForTesting(platform::Clock::uptime());
  replan(false, true, false);
  EXPECT_EQ(logged("WHY replan"), 0);
  EXPECT_FALSE(hider.sweepStart().tightInFlight());
  EXPECT_FALSE(hider.packedRefreshes().tightLayoutRefreshPending());
  // One second gives delayed checks time to run before the packed layout is looked at again.
  driver.advance(1);
  EXPECT_TRUE(hider.sweepStart().packedLayoutShowing());
}

// A look left of the cover drops a patch whose conditions fail (the fixture's first screen has
// a notch), so a patch put back before each step shows when the looks ran.
TEST_F(OperationsTest, AnActivationWhileAwayLooksLeftOfTheCoverAtThreeAndNineTenths) {
  showOurIconsOnSide();
  makeManager();
  driver.runUntilIdle();
  manager->hideReveal().setCollapsedForTesting(true);
  DodiRerCoverController& cover = manager->ensureCover();
  cover.shownRegionForTesting() = CoverRegion{600, 1000, 25};
  // An empty packed state makes the cover count as packed without a capture run.
  cover.packed().stateForTesting().emplace();
  // Far in the past, so that the last reveal change cannot count as recent when the looks run.
  cover.barBrightness().setRevealChangedAtForTesting(platform::kDistantPast);
  // ASSERT, because the rest of the test means nothing unless the icons count as away.
  ASSERT_TRUE(manager->awayWait().barAwayOnOtherScreen());
  const auto patch = [&cover] {
    // The patch spans 300 to 600 and so ends exactly where the cover's region begins.
    cover.awayPatch().setSpanForTesting(cover::AwayPatchSpan{300, 600, false});
  };

  replan(false, true, false);
  patch();

  EXPECT_TRUE(manager->packedRefreshes().tightLayoutRefreshPending());
  EXPECT_NE(manager->awayWait().timer(), nullptr) << "waits for the bar to return";
  driver.advance(0.29);
  EXPECT_TRUE(cover.awayPatch().span());
  driver.advance(0.02);
  EXPECT_FALSE(cover.awayPatch().span()) << "looked at 0.3 s";
  patch();
  // Adds up to 0.89 s since the activation: 0.29 + 0.02 + 0.58. The step after it reaches 0.91 s,
  // so the second look must fall between the two.
  driver.advance(0.58);
  EXPECT_TRUE(cover.awayPatch().span());
  driver.advance(0.02);
  EXPECT_FALSE(cover.awayPatch().span()) << "looked at 0.9 s";
  EXPECT_EQ(logged("WHY replan"), 0) << "nothing is re-planned while away";
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
}

TEST_F(OperationsTest, DelayedStepsDoNothingOnceTheManagerIsGone) {
  showOurIconsOnSide();
  makeManager();
  driver.runUntilIdle();
  manager->hideReveal().setCollapsedForTesting(true);
  DodiRerCoverController& cover = manager->ensureCover();
  cover.shownRegionForTesting() = CoverRegion{600, 1000, 25};
  cover.packed().stateForTesting().emplace();
  replan(false, true, false);
  // Raised so that ownIconsWillMove has something to lower and therefore schedules a restart. With
  // the sweep down it would schedule nothing and this part would test nothing.
  manager->sweepDriver().spacer()->stateForTesting().isUp = true;
  manager->ownIconsWillMove();
  // The cover belongs to the manager, so the reference above must not be used from here on. The
  // looks due at 0.3 s and 0.9 s and the sweep's restart at one second are still on the clock.
  manager.reset();
  driver.advance(2);
  // There is no value to compare: the test passes if the two seconds go by without a delayed step
  // touching the destroyed manager.
  SUCCEED();
}

// --- Own icons about to move, screen changes ---

TEST_F(OperationsTest, OwnIconsMovingLowerARaisedSweepForOneSecond) {
  Manager& hider = quietlyHidden();
  // The raised state is planted after the manager has gone idle, so the one lowering logged below
  // comes from the icons' move.
  hider.sweepDriver().spacer()->stateForTesting().isUp = true;

  hider.ownIconsWillMove();

  EXPECT_EQ(logged("SWEEP down  reason own icons moving"), 1);
  EXPECT_FALSE(hider.sweepDriver().spacer()->isUp());
  // Without a packed cover the sweep's restart waits for a plan, which shows it ran.
  driver.advance(0.99);
  EXPECT_FALSE(hider.sweepRuns().waitingForPlan());
  driver.advance(0.02);
  EXPECT_TRUE(hider.sweepRuns().waitingForPlan());
}

TEST_F(OperationsTest, OwnIconsMovingWithTheSweepDownScheduleNothing) {
  Manager& hider = quietlyHidden();
  hider.sweepDriver().spacer()->down("test");
  const int lines = logged("\n");

  hider.ownIconsWillMove();
  // Twice the one second after which a raised sweep would be restarted, so a restart scheduled by
  // mistake would have shown.
  driver.advance(2);

  EXPECT_EQ(logged("\n"), lines);
  EXPECT_FALSE(hider.sweepRuns().waitingForPlan());
}

TEST_F(OperationsTest, ARealScreenChangeSettlesForThreeSecondsAndDropsTheShieldBackdrops) {
  makeManager();
  manager->noteRealScreenChange();
  EXPECT_DOUBLE_EQ(manager->screensSettleAt, platform::Clock::now() + 3);
  EXPECT_EQ(manager->cover, nullptr) << "no cover is made for it";

  DodiRerCoverController& cover = manager->ensureCover();
  // Both backdrops are filled with empty ones, so that finding them absent later proves they were
  // dropped.
  cover.shield().setBackdropsForTesting(cover::ShieldBackdrop{}, cover::ShieldBackdrop{});
  driver.advance(1);
  manager->noteRealScreenChange();
  // The settling time is counted afresh from the second change. With the first at 0 s and the
  // second at 1 s, it moves from 3 s to 4 s.
  EXPECT_DOUBLE_EQ(manager->screensSettleAt, platform::Clock::now() + 3);
  EXPECT_FALSE(cover.shield().backdrop());
  EXPECT_FALSE(cover.shield().otherStateBackdrop());
}

TEST_F(OperationsTest, ColourLooksAfterAScreenChangeNeverMakeACover) {
  makeManager();
  manager->quickColourLooksAfterScreenChange();
  EXPECT_EQ(manager->cover, nullptr);
  manager->ensureCover();
  // The same call with a cover present, to show that looking at its colours does not hide the bar.
  manager->quickColourLooksAfterScreenChange();  // not hidden: only the film, if asked
  driver.runUntilIdle();
  EXPECT_FALSE(manager->collapsed());
}

// The states are built from three fields of the sweep: up sets isUp, settling sets isSettling,
// upOnFarSpacers sets isUp and a farCap as well, and down leaves both flags false.
enum class SweepState { down, settling, up, upOnFarSpacers };

struct SweepCase {
  const char* name;
  SweepState state;
  bool away;
  const char* line;  // the line the change leaves, if any
  bool restarted;    // the retries forgotten and a new run asked for
};

class SweepScreensTest : public OperationsTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepScreensTest, HandsTheChangeToTheSweepOrWaitsWhileAway) {
  const SweepCase& row = GetParam();
  // The display has to change before the manager is made and left to go idle. Afterwards, the
  // switch itself could reach the hidden manager and add lines of its own.
  if (row.away) showOurIconsOnSide();
  Manager& hider = quietlyHidden();
  DodiRerSweep& sweep = *hider.sweepDriver().spacer();
  sweep.stateForTesting().isUp = row.state == SweepState::up || row.state == SweepState::upOnFarSpacers;
  sweep.stateForTesting().isSettling = row.state == SweepState::settling;
  if (row.state == SweepState::upOnFarSpacers) sweep.stateForTesting().farCap = 400;
  hider.sweepRuns().setRetriesForTesting(4);
  // Planted as the opposite of what is expected, so both directions are proved: being away sets
  // the flag, and being at home clears it.
  hider.sweepRuns().setScreensChangedWhileAwayForTesting(!row.away);

  hider.sweepScreensChanged();

  EXPECT_EQ(hider.sweepRuns().screensChangedWhileAway(), row.away);
  if (row.line) {
    EXPECT_EQ(logged(row.line), 1) << log();
  }
  EXPECT_EQ(hider.sweepRuns().retries(), row.restarted ? 0 : 4);
  // A restart without a packed cover waits for the plan.
  EXPECT_EQ(hider.sweepRuns().waitingForPlan(), row.restarted);
  if (row.away) {
    EXPECT_NE(hider.awayWait().timer(), nullptr);
  }
}

// Being away comes first: that row has the sweep up, yet it is neither answered nor restarted. The
// two spaces ending the "up" row's text are part of the match and keep it apart from the longer
// lines that begin with the same words.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepScreensTest,
    ::testing::Values(
        SweepCase{"away", SweepState::up, true,
                  "SWEEP screens changed while our icons are away - answered when they return", false},
        SweepCase{"up", SweepState::up, false, "SWEEP screens changed  ", false},
        SweepCase{"up_on_far_spacers", SweepState::upOnFarSpacers, false,
                  "SWEEP down  reason screens changed under far spacers only", true},
        SweepCase{"settling", SweepState::settling, false, nullptr, false},
        SweepCase{"down", SweepState::down, false, "SWEEP screens changed with the sweep down - raising it", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OperationsTest, SweepScreensChangedOnlyWhileHiddenOn27) {
  for (const int macOS : {27, 26}) {
    SCOPED_TRACE(macOS);
    manager.reset();
    useMacOS(macOS);
    makeManager();
    // Each pass fails one condition and meets the other: on 27 the bar is not hidden, on 26 it is
    // hidden but the version is too old. Either one alone must keep the call silent.
    manager->hideReveal().setCollapsedForTesting(macOS < 27);
    const int lines = logged("\n");
    manager->sweepScreensChanged();
    EXPECT_EQ(logged("\n"), lines);
  }
}

}  // namespace
