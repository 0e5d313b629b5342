// The manager's memory of the system's overflow (icons seen, taken away by their apps, newly
// listed) and the small bar of cells under the shielded overflow arrow, on the simulated desktop.

#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/chevron/HiddenIconStripView.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/pile/ApplePileBarController.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileKey.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Defaults.h"
#include "platform/Value.h"
#include "platform/sim/Desktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using managertest::ManagerWorldTest;
using platform::Rect;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PileMemoryTest : public ManagerWorldTest {
 protected:
  // The key joins bundle and detail with the byte 0x01, the same form the pile keys in these tests
  // have. Log lines show that byte as a slash, as in com.example.pair/right.
  static DodiRerBarItem item(const std::string& bundleID, const std::string& detail, double minX,
                             double width = 20) {
    DodiRerBarItem made;
    made.key = bundleID + "\x01" + detail;
    made.bundleID = bundleID;
    made.appName = bundleID;
    made.detail = detail;
    made.displayName = detail;
    made.frame = Rect::make(minX, 0, width, 24);
    return made;
  }
};

TEST_F(PileMemoryTest, AnIconTakenAwayWhileOneLeftOfItStaysIsGoneUntilItsProcessEnds) {
  Manager& manager = makeManager();
  const pid_t app = driver.launchApp("Pair", 2);
  driver.runUntilIdle();
  // Taking away is judged by comparing two censuses, so the left edges of this one must be stored
  // before the icon goes.
  manager.refreshCache();  // the baseline
  ASSERT_EQ(manager.pileMemory().lastEdges().size(), manager.pileMemory().seen().size());

  // The app takes its right icon away; its left one stays.
  const auto rightmost = driver.itemsOf(app).front();
  DodiRerBarItem removed;
  for (const auto& entry : manager.barCache().items()) {
    // An empty key means that no candidate was found yet. The entry with the greatest minX is the
    // cached twin of the icon that itemsOf lists first.
    if (entry.bundleID == "com.example.pair" && (removed.key.empty() || entry.frame.minX() > removed.frame.minX())) {
      removed = entry;
    }
  }
  ASSERT_FALSE(removed.key.empty());
  ASSERT_TRUE(driver.removeItem(rightmost));
  manager.refreshCache();

  const std::string key = PileKey::of(removed);
  EXPECT_EQ(logged("PILE taken away by their apps (an icon left of each stayed): " + PileKey::shown(key)), 1);
  ASSERT_TRUE(manager.pileMemory().gone().contains(key));
  // The value is the process id of the owner at the time the icon went, and goneNow later compares
  // it with the running owners.
  EXPECT_EQ(manager.pileMemory().gone().at(key), app);
  EXPECT_TRUE(manager.pileMemory().seen().contains(key));  // remembered for good

  // It counts only while that very process runs: a relaunch has another id.
  EXPECT_EQ(manager.pileMemory().goneNow(DodiRerIconOwners::runningOwners()), std::set<std::string>{key});
  driver.quitApp(app);
  driver.launchApp("Pair", 1);
  driver.runUntilIdle();
  EXPECT_THAT(manager.pileMemory().goneNow(DodiRerIconOwners::runningOwners()), IsEmpty());
}

TEST_F(PileMemoryTest, NothingIsConcludedWhileTheBarIsDisturbedOrTheWalkWasIncomplete) {
  Manager& manager = makeManager();
  // The items below are made by hand, but a process with their bundle ID must run, since a gone
  // icon is stored with its owner's process id.
  const pid_t app = driver.launchApp("Pair", 2);
  driver.runUntilIdle();
  const auto left = item("com.example.pair", "left", 10);
  const auto right = item("com.example.pair", "right", 50);

  struct Case {
    const char* name;
    std::function<void(Manager&)> disturb;
    std::set<std::string> unread;
    bool agentAnswered;
  };
  // Each case breaks one condition for trusting a census: three are states of the manager, one is
  // an owner whose items were not read, and one is an agent that gave no answer.
  const Case cases[] = {
      {"collapsed", [](Manager& m) { m.hideReveal().setCollapsedForTesting(true); }, {}, true},
      {"room held", [](Manager& m) { m.pileRoom().setHeldSinceForTesting(0.0); }, {}, true},
      {"full-screen hold", [](Manager& m) { m.pileBar().setHeldForFullScreenForTesting(true); }, {}, true},
      {"owner's walk timed out", [](Manager&) {}, {"com.example.pair"}, true},
      {"agent timed out", [](Manager&) {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state left by the previous case is cleared first, so that each case starts from an
    // undisturbed baseline of two edges.
    manager.pileMemory().forgetGoneForTesting();
    manager.pileMemory().forgetEdges();
    manager.hideReveal().setCollapsedForTesting(false);
    manager.pileRoom().setHeldSinceForTesting(std::nullopt);
    manager.pileBar().setHeldForFullScreenForTesting(false);
    manager.pileMemory().setArrowOpensForTesting(true);
    manager.barCache().replace({left, right});
    manager.pileReading().notePileWalk(true, true, {});
    ASSERT_EQ(manager.pileMemory().lastEdges().size(), 2u);

    // The disturbance falls between the two censuses. The left icon at 10 stays and the right one
    // at 50 is missing, which would count as taken away if nothing were disturbed.
    c.disturb(manager);
    manager.barCache().replace({left});
    // The second argument says whether the arrow opens. It is false in each case, yet with the
    // agent silent it is ignored and the true from the baseline walk stays.
    manager.pileReading().notePileWalk(c.agentAnswered, false, c.unread);
    EXPECT_THAT(manager.pileMemory().gone(), IsEmpty());
    EXPECT_EQ(logged("PILE taken away"), 0);
    // Only an answer of the agent tells whether the arrow is there.
    EXPECT_EQ(manager.pileMemory().arrowOpens(), !c.agentAnswered);
  }

  // Once undisturbed, the first census only sets the baseline; the next one can tell.
  manager.hideReveal().setCollapsedForTesting(false);
  manager.barCache().replace({left, right});
  manager.pileReading().notePileWalk(true, false, {});
  manager.barCache().replace({left});
  manager.pileReading().notePileWalk(true, false, {});
  // This walk compares with the baseline just set: the edge at 50 is missing while the one at 10
  // is still there, so the right icon is stored with the running app's process id.
  EXPECT_EQ(manager.pileMemory().gone().at(PileKey::of(right)), app);
  EXPECT_EQ(logged("PILE taken away by their apps (an icon left of each stayed): com.example.pair/right"), 1);
}

TEST_F(PileMemoryTest, AnIconListedAgainIsNoLongerGoneEvenOffScreenAndNarrowOrNegativeFramesAreNotSeen) {
  Manager& manager = makeManager();
  // A left edge of -40 is off the screen and a width of 0.5 is below one point. Neither may enter
  // seen or lastEdges, but being listed at all is enough to clear a gone mark.
  const auto hidden = item("com.example.a", "hidden", -40);
  const auto narrow = item("com.example.a", "narrow", 30, 0.5);
  manager.pileMemory().setGoneForTesting(PileKey::of(hidden), 77);
  manager.barCache().replace({hidden, narrow});
  manager.pileReading().notePileWalk(true, false, {});
  EXPECT_THAT(manager.pileMemory().gone(), IsEmpty());
  EXPECT_THAT(manager.pileMemory().seen(), IsEmpty());
  EXPECT_THAT(manager.pileMemory().lastEdges(), IsEmpty());

  // A census without the agent's answer only remembers what it saw.
  const auto shown = item("com.example.a", "shown", 100);
  manager.pileMemory().setGoneForTesting(PileKey::of(shown), 77);
  manager.barCache().replace({shown});
  // With the agent silent the icon still enters seen, but its gone mark stays although the census
  // lists it.
  manager.pileReading().notePileWalk(false, false, {});
  EXPECT_TRUE(manager.pileMemory().seen().contains(PileKey::of(shown)));
  EXPECT_TRUE(manager.pileMemory().gone().contains(PileKey::of(shown)));
}

TEST_F(PileMemoryTest, AMissingArrowMarksRememberedIconsOfRunningAppsGoneAndWritesOnlyChanges) {
  Manager& manager = makeManager();
  const pid_t app = driver.launchApp("Pair", 2);
  const pid_t slow = driver.launchApp("Slow", 1);
  driver.runUntilIdle();
  manager.refreshCache();
  // The rule under test works only without an arrow, so the few icons launched here must all fit
  // on the bar.
  ASSERT_FALSE(manager.pileMemory().arrowOpens());
  // Remembered icons: one of a quit app, which never counts as gone.
  manager.pileMemory().rememberForTesting(PileKey::of(item("com.example.quit", "q", 5)), item("com.example.quit", "q", 5));

  const auto rightmost = driver.itemsOf(app).front();
  DodiRerBarItem removed;
  for (const auto& entry : manager.barCache().items()) {
    if (entry.bundleID == "com.example.pair" && (removed.key.empty() || entry.frame.minX() > removed.frame.minX())) {
      removed = entry;
    }
  }
  ASSERT_TRUE(driver.removeItem(rightmost));
  // A census tells the taken-away rule first; this rule works from a record of its own.
  manager.refreshCache();
  // The census above has already marked the icon as gone, and leaving that mark would hide whether
  // notePileEmptied finds it by itself.
  manager.pileMemory().forgetGoneForTesting();
  // Slow's walk times out: its icon is not seen, which is not gone.
  driver.setAXHostDelay(slow, std::numeric_limits<double>::infinity());

  // This only starts a walk of the running apps. Its result is stored after the slowest one has
  // answered or timed out, so the clock must move before anything can be checked.
  manager.pileReading().notePileEmptied();
  driver.advance(1.5);  // the slow walk times out after 1 s
  driver.runUntilIdle();
  const std::string key = PileKey::of(removed);
  EXPECT_EQ(logged("PILE gone (missing with no arrow, taken away by their apps): " + PileKey::shown(key)), 1);
  // Comparing the whole map also proves what is not in it: the icon of Slow, whose walk timed out,
  // and the remembered icon of the app that is not running.
  EXPECT_EQ(manager.pileMemory().gone(), (std::map<std::string, pid_t>{{key, app}}));

  // The same outcome writes nothing but is stored again.
  manager.pileMemory().setGoneForTesting(key, 1);
  manager.pileReading().notePileEmptied();
  driver.advance(1.5);  // the slow walk times out after 1 s
  driver.runUntilIdle();
  EXPECT_EQ(logged("PILE gone"), 1);
  // The process id 1 put in above has been replaced, so the result is stored again even when no
  // line is written for it.
  EXPECT_EQ(manager.pileMemory().gone().at(key), app);

  // Under a hide nothing is looked at.
  manager.hideReveal().setCollapsedForTesting(true);
  manager.pileMemory().forgetGoneForTesting();
  manager.pileReading().notePileEmptied();
  driver.advance(1.5);  // the slow walk times out after 1 s
  driver.runUntilIdle();
  EXPECT_THAT(manager.pileMemory().gone(), IsEmpty());
}

TEST_F(PileMemoryTest, NewIconsJoinTheListExceptTheArrowAndWhatTheUserRemovedUnlessHideWasPressed) {
  struct Case {
    bool pressedHide;
    bool removedBackOnList;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.pressedHide ? "Hide pressed" : "read without Hide");
    // At this point the name still means the fixture's member, which drops the manager of the
    // previous round. The reference declared next hides it for the rest of the loop body.
    manager.reset();
    Manager& manager = makeManager();
    const auto known = item("com.example.a", "known", 10);
    const auto fresh = item("com.example.a", "fresh", 40);
    const auto removed = item("com.example.b", "removed", 70);
    auto expanded = item("com.apple.DodiRerAgent", "arrow", 100);
    // The arrow is told by its identifier, which is one of the overflow control's own, so it must
    // never become a member of the list.
    expanded.key = "menu-bar-overflow-indicator-expanded";
    expanded.identifier = "menu-bar-overflow-indicator-expanded";
    manager.listMemory().setRemovedForTesting({removed.key});
    // The fresh item is listed twice to show how a key read twice in one census is handled.
    manager.barCache().replace({known, fresh, removed, expanded, fresh});

    // The set goes in as the pile keys already known and comes back with the new ones added.
    std::set<std::string> keys = {PileKey::of(known)};
    const auto found = manager.pileReading().listNewIcons(keys, c.pressedHide);
    std::vector<std::string> names;
    for (const auto& entry : found) names.push_back(entry.displayName);
    // Every new item is answered (a key read twice, twice), the arrow too.
    EXPECT_THAT(names, ElementsAre("fresh", "removed", "arrow", "fresh"));
    // The four are known, fresh, removed and the arrow; the second fresh adds nothing. It was
    // still answered twice, so newness is judged against the set as it was on entry.
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_TRUE(manager.listMemory().members().contains(fresh.key));
    EXPECT_FALSE(manager.listMemory().members().contains(expanded.key));
    EXPECT_FALSE(manager.listMemory().members().contains(known.key));
    // Pressing Hide overrides an earlier removal: the item joins the members and leaves the
    // removed set. Without it the item is answered but stays removed.
    EXPECT_EQ(manager.listMemory().members().contains(removed.key), c.removedBackOnList);
    EXPECT_EQ(manager.listMemory().removed().contains(removed.key), !c.removedBackOnList);
    const auto stored = defaults().object(ListMemory::kMembersKey);
    ASSERT_TRUE(stored.has_value());

    // Nothing new: nothing answered, the list still written.
    defaults().remove(ListMemory::kMembersKey);
    // All keys are known by now, so nothing is new. The stored value was deleted just before, and
    // only a new write can bring it back.
    EXPECT_THAT(manager.pileReading().listNewIcons(keys, c.pressedHide), IsEmpty());
    EXPECT_TRUE(defaults().object(ListMemory::kMembersKey).has_value());
  }
}

// ----------------------------------------------------------------------------- the pile bar

class PileBarTest : public ManagerWorldTest {
 protected:
  // A crowded bar, so the system shows its overflow arrow, and the shield over it.
  Rect shieldTheArrow(Manager& manager) {
    driver.launchApp("Crowd", 80);
    driver.runUntilIdle();
    const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
    // An ASSERT cannot be used in a function that returns a value, so a missing arrow is reported
    // here and an empty rectangle is returned.
    EXPECT_TRUE(arrow.has_value());
    manager.ensureCover().shield().setFrameForTesting(arrow);
    return arrow.value_or(Rect{});
  }

  // Icons remembered from an earlier look, of running applications, that no census lists now.
  void remember(Manager& manager, const std::vector<std::pair<std::string, std::string>>& appsAndNames) {
    for (const auto& [app, name] : appsAndNames) {
      // The app runs without any icon, which is what a remembered icon in the pile needs: a live
      // owner that no census lists. Names must be lower case, because the bundle ID below is
      // joined from them unchanged.
      driver.launchApp(app, 0);
      DodiRerBarItem seen;
      seen.bundleID = "com.example." + app;
      seen.detail = name;
      seen.key = seen.bundleID + "\x01" + name;
      seen.displayName = name;
      seen.frame = Rect::make(400, 0, 20, 24);
      manager.pileMemory().rememberForTesting(PileKey::of(seen), seen);
    }
    driver.runUntilIdle();
  }

  std::vector<std::string> cellNames(const Manager& manager) const {
    std::vector<std::string> names;
    // An empty answer can also mean that the bar has not been built yet, so tests check isShown
    // where that matters.
    if (!manager.pileBar().controller() || !manager.pileBar().controller()->stripView()) return names;
    for (const auto& cell : manager.pileBar().controller()->stripView()->cells()) names.push_back(cell.name);
    return names;
  }

  // Our chevron over the arrow, our other icon far left of it.
  void chevronIntoThePile(Manager& manager, const Rect& arrow) {
    // The hook outlives this call, so the arrow's frame is captured by value. The manager is
    // captured by reference and must live as long as the hook is used.
    manager.hooks.coverOwnIconButtons = [this, &manager, arrow] {
      auto buttons = ownButtons(manager);
      for (auto& button : buttons) {
        button.frame = button.label == "the \u2039 control" ? arrow : Rect::make(300, 0, 24, 24);
      }
      return buttons;
    };
  }
};

TEST_F(PileBarTest, ThePlaceIsUnderTheShieldedArrowOnlyWhileNothingForbidsIt) {
  Manager& manager = makeManager();
  EXPECT_FALSE(manager.pileBar().place().has_value());  // no shield
  const Rect arrow = shieldTheArrow(manager);
  const auto place = manager.pileBar().place();
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->rect, arrow);
  EXPECT_EQ(place->screen.number, platform::Screens::all().front().number);

  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"hide armed", [] { defaults().set(HideSettings::kArmedKey, true); },
       [] { defaults().remove(HideSettings::kArmedKey); }},
      {"collapsed", [&] { manager.hideReveal().setCollapsedForTesting(true); },
       [&] { manager.hideReveal().setCollapsedForTesting(false); }},
      {"screen locked", [&] { driver.setScreenLocked(true); }, [&] { driver.setScreenLocked(false); }},
  };
  // Without this mark the first apply would start a reading of the pile instead of showing the
  // bar, and the assertion in the loop would fail.
  manager.pileReading().markReadThisRun();
  remember(manager, {{"one", "One"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.pileBar().apply("shown");
    ASSERT_TRUE(manager.pileBar().controller() && manager.pileBar().controller()->isShown());
    c.set();
    EXPECT_FALSE(manager.pileBar().place().has_value());
    // No time passes between the change and the check, so the take-down must happen inside refresh
    // and not after a walk.
    manager.pileBar().refresh(c.name, true);
    EXPECT_FALSE(manager.pileBar().controller()->isShown());
    EXPECT_EQ(logged(std::string("PILEBAR taken down (") + c.name + ")"), 1);
    c.undo();
  }
}

TEST_F(PileBarTest, WithOurChevronInThePileTheBarShowsOurIconsEvenUnderTheHide) {
  Manager& manager = makeManager();
  const Rect arrow = shieldTheArrow(manager);
  chevronIntoThePile(manager, arrow);
  manager.hideReveal().setCollapsedForTesting(true);
  defaults().set(HideSettings::kArmedKey, true);
  remember(manager, {{"one", "One"}});

  // Hide is armed and the bar collapsed, and either alone forbids the place in the test above. Our
  // chevron lying in the pile lifts that, since the small bar is then the way to reach it.
  manager.pileBar().apply("\u2039 went into Apple's pile");
  ASSERT_TRUE(manager.pileBar().controller() && manager.pileBar().controller()->isShown());
  // The remembered icon One is left out under the hide, and our other icon at 300 is not over the
  // arrow, so only the chevron gets a cell.
  EXPECT_THAT(manager.pileBar().controller()->shownKeys(), ElementsAre("own:Hidden Icons"));
  EXPECT_EQ(logged("PILEBAR (\u2039 went into Apple's pile) under the hide: own:Hidden Icons"), 1);
}

TEST_F(PileBarTest, CellsAreRememberedIconsSortedByNameThenOursThenTheButtonToThePile) {
  Manager& manager = makeManager();
  const Rect arrow = shieldTheArrow(manager);
  // The census brings the agent's answer about the arrow. Without an arrow that opens there would
  // be no button to the pile at the end.
  manager.refreshCache();
  manager.pileReading().markReadThisRun();
  remember(manager, {{"beta", "beta"}, {"alpha", "Alpha"}, {"gamma", "gamma"}});
  // A remembered icon the census lists now is on the bar, not in the pile.
  DodiRerBarItem listed = manager.barCache().items().front();
  manager.pileMemory().rememberForTesting(PileKey::of(listed), listed);
  // One taken away by its running app is left out as well.
  remember(manager, {{"taken", "Taken"}});
  // The mark must carry the id of the process running now, because one with another id would not
  // count and the icon would stay on the bar.
  manager.pileMemory().setGoneForTesting("com.example.taken\x01Taken", DodiRerIconOwners::runningOwners().at("com.example.taken"));

  ASSERT_TRUE(manager.pileMemory().arrowOpens());
  manager.pileBar().apply("Apple's arrow covered");
  ASSERT_TRUE(manager.pileBar().controller() && manager.pileBar().controller()->isShown());
  EXPECT_THAT(cellNames(manager), ElementsAre("Alpha", "beta", "gamma", "More Hidden Icons"));
  // The literals are split after the escape because a hex escape takes in all hex digits that
  // follow: written in one piece, the A of Alpha would become part of the character.
  EXPECT_THAT(manager.pileBar().controller()->shownKeys(), ElementsAre("com.example.alpha\x01" "Alpha", "com.example.beta\x01" "beta",
                                                        "com.example.gamma\x01" "gamma", "more"));
  const std::string line = "PILEBAR (Apple's arrow covered) Apple's arrow " + std::to_string(int(arrow.minX())) + ".." +
                           std::to_string(int(arrow.maxX())) + " on a 1440 pt screen: Alpha, beta, gamma" +
                           " + the button to Apple's pile";
  EXPECT_EQ(logged(line), 1) << log();

  // The same description is written once; a take-down forgets it.
  manager.pileBar().apply("Apple's arrow covered");
  // The second apply describes the same cells and writes nothing, while hide clears the stored
  // description, so the line after it counts as new.
  EXPECT_EQ(logged(line), 1);
  manager.pileBar().hide("test");
  manager.pileBar().apply("Apple's arrow covered");
  EXPECT_EQ(logged(line), 2);

  // The cells open their item and the pile; a click after the place went does nothing.
  const auto cells = manager.pileBar().controller()->stripView()->cells();
  EXPECT_TRUE(cells.back().icon.panelImage(16).has_value());  // the system draws its symbol
  // The last cell is the button to the pile, and the first is Alpha, the first name in the sorted
  // order.
  cells.back().onClick();
  EXPECT_EQ(logged("PILEBAR opened Apple's pile"), 1);
  cells.front().onClick();
  EXPECT_EQ(logged("PILEBAR opened Alpha"), 1);
  driver.setScreenLocked(true);
  cells.front().onClick();
  cells.back().onClick();
  // The count takes in all lines containing this text. It is still two, one for each click before
  // the lock, so the handlers check the place at the time of the click.
  EXPECT_EQ(logged("PILEBAR opened"), 2);
}

TEST_F(PileBarTest, WithoutAnArrowThatOpensIconsStackedOnTheArrowComeFirst) {
  Manager& manager = makeManager();
  const Rect arrow = shieldTheArrow(manager);
  manager.pileReading().markReadThisRun();
  // With no arrow that opens, the bar shows items the census lists at the arrow's own position,
  // and the button to the pile is left out.
  manager.pileMemory().setArrowOpensForTesting(false);
  DodiRerBarItem stacked;
  stacked.bundleID = "com.example.zed";
  stacked.detail = "zed";
  stacked.key = "com.example.zed";
  stacked.displayName = "Zed";
  stacked.frame = Rect::make(arrow.minX() + 2, 0, 20, 24);
  // The item goes straight into the cache with no walk behind it, so the memory of the pile does
  // not change and only its position can bring it onto the bar.
  manager.barCache().itemsForTesting().push_back(stacked);

  manager.pileBar().apply("look");
  EXPECT_THAT(cellNames(manager), ElementsAre("Zed"));

  // Nothing to show takes the bar down.
  manager.barCache().itemsForTesting().pop_back();
  // The take-down line gives the cause found by apply and not the label passed in, so look does
  // not appear in it.
  manager.pileBar().apply("look");
  EXPECT_FALSE(manager.pileBar().controller()->isShown());
  EXPECT_EQ(logged("PILEBAR taken down (nothing remembered is missing from the bar)"), 1);
}

TEST_F(PileBarTest, TheFirstWishReadsThePileBeforeTheBarShows) {
  Manager& manager = makeManager();
  shieldTheArrow(manager);
  remember(manager, {{"one", "One"}});
  // The launch's walk of the bar already wanted the small bar, so a reading runs: it opens
  // Apple's pile, lists it and closes it again on the clock.
  driver.advance(5);
  manager.refreshCache();
  ASSERT_TRUE(manager.pileMemory().arrowOpens());
  // A reading still under way would mix its own result into the one started below, so the launch's
  // reading must be over first.
  ASSERT_FALSE(manager.pileReading().running());
  // As at launch, before any reading and with the bar down.
  manager.pileReading().setReadThisRunForTesting(false);
  manager.pileBar().hide("test");
  // The launch's reading may have written this line already, so the test counts from here and
  // expects exactly one more.
  const int readLines = logged("PILEBAR (Apple's pile was read)");

  manager.pileBar().apply("Apple's arrow covered");
  // The mark is set when the reading starts and not when it ends. It keeps a second wish from
  // starting another one, but does not tell that the pile has been listed.
  EXPECT_TRUE(manager.pileReading().readThisRun());
  EXPECT_FALSE(manager.pileBar().controller() && manager.pileBar().controller()->isShown());
  // Running until idle finishes the work that is already due, while the reading waits on timers
  // and goes on only when the clock is advanced.
  driver.runUntilIdle();
  EXPECT_FALSE(manager.pileBar().controller() && manager.pileBar().controller()->isShown());  // the reading still runs
  driver.advance(5);
  ASSERT_TRUE(manager.pileBar().controller() && manager.pileBar().controller()->isShown());
  EXPECT_EQ(logged("PILEBAR (Apple's pile was read)"), readLines + 1);
}

TEST_F(PileBarTest, ASecondWalkWhileOneRunsIsDropped) {
  Manager& manager = makeManager();
  shieldTheArrow(manager);
  manager.pileReading().markReadThisRun();
  remember(manager, {{"one", "One"}});

  manager.pileBar().refresh("first", true);
  // The walk from the first call has not finished, so this request is dropped and not queued: its
  // label never reaches the log, even after the desktop is idle.
  manager.pileBar().refresh("second", true);
  EXPECT_TRUE(manager.pileBar().walkInFlight());
  driver.runUntilIdle();
  EXPECT_FALSE(manager.pileBar().walkInFlight());
  EXPECT_GT(manager.pileBar().walkedAt(), platform::kDistantPast);
  EXPECT_EQ(logged("PILEBAR (first)"), 1);
  EXPECT_EQ(logged("PILEBAR (second)"), 0);
}

TEST_F(PileBarTest, AnIconThatCouldNotBeFoundCountsAsTakenAwayAndLeavesTheBar) {
  Manager& manager = makeManager();
  shieldTheArrow(manager);
  manager.refreshCache();
  manager.pileReading().markReadThisRun();
  remember(manager, {{"one", "One"}, {"two", "Two"}});
  manager.pileBar().apply("shown");
  ASSERT_THAT(cellNames(manager), ElementsAre("One", "Two", "More Hidden Icons"));

  // This stands for a click on the cell One whose search in the pile is still under way. It is the
  // only link that tells pileOpenFoundNothing which icon failed.
  manager.itemOpening().setPileOpeningForTesting("com.example.one\x01One");
  manager.pileReading().pileOpenFoundNothing();
  EXPECT_FALSE(manager.itemOpening().pileOpening().has_value());
  EXPECT_EQ(manager.pileMemory().gone().at("com.example.one\x01One"), DodiRerIconOwners::runningOwners().at("com.example.one"));
  EXPECT_EQ(logged("PILEBAR com.example.one/One could not be found - off the small bar"), 1);
  // No apply was called, so pileOpenFoundNothing has rebuilt the bar itself after marking the icon
  // as gone.
  EXPECT_THAT(cellNames(manager), ElementsAre("Two", "More Hidden Icons"));

  // Without an opening in flight nothing happens.
  manager.pileReading().pileOpenFoundNothing();
  // The first call cleared the opening, so the second finds no key to mark and the count stays at
  // one.
  EXPECT_EQ(logged("- off the small bar"), 1);
}

}  // namespace
