// The packed hide run by the manager itself: its bar reads, waits and retries, what it keeps on
// success and refusal, and the waits a reveal or a new cover overtakes. The cover's photographs
// are scripted; everything else is the simulated desktop.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedHide.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/Screen.h"
#include "platform/SystemLog.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using Answer = DodiRerCoverController::TightLayoutAnswer;
using Gap = TightCoverGap;
using PlanGap = DodiRerTightCoverPlan::Gap;

// A scripted show: its answer given the request.
using ShowAnswer = std::function<Answer(const TightCoverInputs&)>;

// The gap is captured by value, so the answer can be kept in a list and called long after this
// function has returned. The request is ignored: the same refusal comes back whatever was asked.
ShowAnswer refuse(Gap gap) {
  return [gap](const TightCoverInputs&) -> Answer { return std::unexpected(gap); };
}

// Counts entries, not occurrences: an entry holding the fragment twice adds one. Runs within one
// test add up, so a count taken after a loop over cases is the total for all of them.
int systemLogged(const std::string& fragment) {
  int count = 0;
  for (const auto& entry : platform::SystemLog::capturedForTesting()) {
    if (entry.text.find(fragment) != std::string::npos) ++count;
  }
  return count;
}

// Tight spacing on, Screen Recording granted, Busy's five icons on the notched bar and the
// manager's deferred starts behind it.
class CollapseTightTest : public ManagerWorldTest {
 protected:
  // What one call of the scripted show was asked and when, in virtual time. The tests read the
  // retry spacing and the adopting flag from here.
  struct Show {
    bool adoptUnlisted = false;
    platform::Date at = 0;
  };

  // The setting and the permission are in place before makeManager, so the manager is built with
  // both. Log capture begins earlier still, which puts anything logged while it is built within
  // reach of systemLogged.
  void SetUp() override {
    ManagerWorldTest::SetUp();
    platform::SystemLog::startCaptureForTesting();
    defaults().set(HideSettings::kTightSpacingKey, true);
    driver.grant(sim::Permission::screenRecording);
    makeManager();
    driver.launchApp("Busy", 5);
    driver.advance(2);
  }
  void TearDown() override {
    platform::SystemLog::stopCaptureForTesting();
    ManagerWorldTest::TearDown();
  }

  // A show whose photograph agrees with the request.
  static ShowAnswer agree() {
    // The plan is built from the very request it answers, so it fits whatever items the bar read
    // put in that request.
    return [](const TightCoverInputs& inputs) { return planFromRequest(inputs); };
  }

  // Each show answers with the next of `answers`; the last one repeats.
  void scriptShows(std::vector<ShowAnswer> answers) {
    // Needs at least one answer, because size() - 1 is unsigned and would wrap on an empty list.
    // Calling this again replaces the script, but the position is shows.size(), so a test must
    // also clear `shows` to begin at the first answer.
    packedScript().showTight =
        [this, answers](const TightCoverInputs& inputs, bool adoptUnlisted, auto done) {
          // Taken before the push below, so the first show gets index 0. With two answers, shows
          // 0, 1, 2 and 3 get answers 0, 1, 1 and 1.
          const std::size_t index = std::min(shows.size(), answers.size() - 1);
          shows.push_back({adoptUnlisted, platform::Clock::now()});
          // The answer is given inside the call and costs no virtual time, so the time between two
          // recorded shows is the manager's own waiting.
          done(answers[index](inputs));
        };
  }
  // Each show keeps its completion in `heldShow` and its request in `heldInputs`.
  void holdShows() {
    // Nothing is answered until the test calls `heldShow` itself, which leaves room to change the
    // manager while a photograph is pending. A second show would overwrite what the first one
    // left.
    packedScript().showTight =
        [this](const TightCoverInputs& inputs, bool adoptUnlisted, auto done) {
          shows.push_back({adoptUnlisted, platform::Clock::now()});
          // Copied, because the request is only a reference passed for the length of this call and
          // the test answers later.
          heldInputs = inputs;
          heldShow = done;
        };
  }

  // Starts the packed hide as its callers do, with the in-flight flag set.
  void startCollapseTight() {
    // The hide does not reset this flag when it answers, so after a direct start it stays set.
    // Only runs through the manager's collapse see it cleared.
    manager->sweepStart().setTightInFlight(true);
    manager->packedHide().collapseTight([this](bool up) { answered = up; });
  }
  // Runs it until it answers or 10 virtual seconds have passed.
  std::optional<bool> collapseTight() {
    // `answered` is not reset here. A second run in the same test must reset it first, or a run
    // that never answers would hand back the earlier result.
    startCollapseTight();
    driver.advance(10);
    return answered;
  }

  // Leaves the bar with none of our icons, so no plan can be made.
  void loseOurIcons() {
    manager->hooks.coverOwnIconButtons = [] { return std::vector<ownicons::OwnIconButton>{}; };
  }
  // Routes, a band and anchors as a shown packed cover leaves them.
  void leaveRoutes() {
    // Plants all four things a packed cover leaves behind. The values are empty or arbitrary,
    // since the checks below ask only whether each is present.
    manager->drawnIcons().routesForTesting()["x0"] = replay::TightRoute{};
    manager->drawnIcons().setBandForTesting(platform::Rect::make(600, 0, 300, 33));
    manager->drawnIcons().setPendingReplayForTesting(DrawnIconRoutes::PendingReplay{});
    manager->drawnIcons().setOpenedForeignGlyphForTesting("x0");
  }
  bool routesKept() const {
    const DrawnIconRoutes& drawn = manager->drawnIcons();
    return drawn.routes().contains("x0") && drawn.band() && drawn.pendingReplay() && drawn.openedForeignGlyph();
  }
  // Not the negation of routesKept: both ask for all four parts, so a run that dropped only some
  // of them fails both. Tests therefore check the two together when the outcome matters.
  bool routesCleared() const {
    const DrawnIconRoutes& drawn = manager->drawnIcons();
    return drawn.routes().empty() && !drawn.band() && !drawn.pendingReplay() && !drawn.openedForeignGlyph();
  }

  // Also the script's position: clearing it makes scriptShows begin again at its first answer.
  std::vector<Show> shows;
  std::optional<TightCoverInputs> heldInputs;
  std::function<void(Answer)> heldShow;
  // Empty means the hide has not answered yet, which is different from an answer of false.
  std::optional<bool> answered;
};

TEST_F(CollapseTightTest, FourOverlapsInARowAreRetriedThreeTimesThenRefused) {
  scriptShows({refuse(Gap::overlappingBoxes({"x0", "x1"}))});
  leaveRoutes();

  EXPECT_EQ(collapseTight(), false);

  // One first try and three retries. The script holds a single refusal, which repeats, so the
  // manager and not the script ends the run.
  ASSERT_EQ(shows.size(), 4U);
  for (std::size_t i = 1; i < shows.size(); ++i) {
    EXPECT_FALSE(shows[i].adoptUnlisted);
    // The tolerance takes up the rounding in subtracting two floating-point times that are meant
    // to lie exactly 0.3 s apart.
    EXPECT_GE(shows[i].at - shows[i - 1].at, 0.3 - 1e-9) << "retry " << i;
  }
  // The fragment stops before the number, so it matches attempts 1, 2 and 3. The next check names
  // attempt 3 and matches one entry.
  EXPECT_EQ(logged("RETRY collapseTight after a transient refusal, attempt "), 3);
  EXPECT_EQ(logged("RETRY collapseTight after a transient refusal, attempt 3  own window {{"), 1);
  const std::string screen = platform::Screens::all().front().name;
  EXPECT_EQ(logged("  on " + screen + "  main " + screen + "  away false"), 3);
  // Four refusals but one message: the fallback is announced when the retries are used up, not at
  // each refusal.
  EXPECT_EQ(systemLogged("Tarnfold: tight spacing not applied (overlappingBoxes([\"x0\", \"x1\"])) — falling back to "
                         "the plain hide"),
            1);
  EXPECT_EQ(manager->hideReveal().retries().lastTightGap(), Gap::overlappingBoxes({"x0", "x1"}));
  EXPECT_EQ(manager->hideReveal().retries().lastHideAttemptGap(), Gap::overlappingBoxes({"x0", "x1"}));
  EXPECT_TRUE(routesCleared()) << "nothing packed is showing";
  EXPECT_TRUE(manager->sweepStart().tightInFlight()) << "the caller clears it";
}

TEST_F(CollapseTightTest, ARefusalKeepsRoutesOnlyForDisagreeingFramesUnderAShownPackedCover) {
  const struct {
    const char* name;
    Gap gap;
    bool packedShowing;
    bool kept;
  } cases[] = {
      {"overlap under a packed cover", Gap::overlappingBoxes({"x0", "x1"}), true, true},
      {"lost ink under a packed cover", Gap::lostInk({"x2"}), true, true},
      {"unclaimed ink under a packed cover", Gap::unclaimedInk(6), true, true},
      {"a capture gap under a packed cover", Gap::capture(CaptureGap::failed("asSeen")), true, false},
      {"overlap with nothing packed", Gap::overlappingBoxes({"x0", "x1"}), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the revealed state with no cover up, so that what an earlier case
    // showed cannot decide whether this one keeps its routes.
    manager->hideReveal().setCollapsedForTesting(false);
    // No cover exists until something has needed one, hence the check for null on the first pass.
    if (manager->cover) manager->cover->hidePrimaryPanelPreservingOverflowShield();
    if (c.packedShowing) packUnderCover();
    shows.clear();
    answered.reset();
    scriptShows({refuse(c.gap)});
    // Planted last, after any packed cover was put up, so that what is found afterwards is the
    // work of the run alone.
    leaveRoutes();

    EXPECT_EQ(collapseTight(), false);
    EXPECT_EQ(routesKept(), c.kept);
    EXPECT_EQ(routesCleared(), !c.kept);
    // The gap is noted whether or not the routes are kept; the two decisions are separate.
    EXPECT_EQ(manager->hideReveal().retries().lastTightGap(), c.gap);
  }
  // One capture refusal among the five cases, so the total over the whole loop is one.
  EXPECT_EQ(systemLogged("Tarnfold: tight spacing not applied (capture(failed(\"asSeen\"))) — falling back to the plain "
                         "hide"),
            1);
}

TEST_F(CollapseTightTest, UnclaimedInkGetsOneAdoptingTryAfterTheTransientRetries) {
  const struct {
    const char* name;
    std::vector<ShowAnswer> answers;
    std::vector<bool> adopting;  // per show
    bool up;
  } cases[] = {
      {"transient, then unclaimed ink, then adoption helps",
       {refuse(Gap::plan(PlanGap::noOwnIcons())), refuse(Gap::unclaimedInk(5)), agree()},
       {false, false, true},
       true},
      {"adoption that does not help is not tried twice",
       {refuse(Gap::unclaimedInk(5)), refuse(Gap::unclaimedInk(5))},
       {false, true},
       false},
      {"a transient answer to the adopting try is not retried",
       {refuse(Gap::unclaimedInk(5)), refuse(Gap::overlappingBoxes({"x0", "u1"}))},
       {false, true},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (manager->cover) manager->cover->hidePrimaryPanelPreservingOverflowShield();
    shows.clear();
    answered.reset();
    scriptShows(c.answers);

    // In the first case the missing own icons are transient and retried plainly, the retry meets
    // unclaimed ink, and the third show adopts and succeeds: false, false, true.
    EXPECT_EQ(collapseTight(), c.up);
    std::vector<bool> adopting;
    for (const Show& show : shows) adopting.push_back(show.adoptUnlisted);
    // Comparing the whole list also fixes the number of shows, so an extra try after the adopting
    // one would fail here.
    EXPECT_EQ(adopting, c.adopting);
    EXPECT_EQ(manager->sweepStart().packedLayoutShowing(), c.up);
  }
  // A total over all three cases: only the first has a transient refusal before adoption. The
  // overlap that answers the adopting try in the third case adds no retry.
  EXPECT_EQ(logged("RETRY collapseTight after a transient refusal, attempt 1"), 1);
  // The message names the gap that ended the run. The second case ends on unclaimed ink and the
  // third on the overlap, although the third met unclaimed ink first.
  EXPECT_EQ(systemLogged("(unclaimedInk(columns: 5)) — falling back"), 1);
  EXPECT_EQ(systemLogged("(overlappingBoxes([\"x0\", \"u1\"])) — falling back"), 1);
}

TEST_F(CollapseTightTest, WithoutAPlanItGivesUpAtOnceUnlessAPackedCoverIsShowing) {
  // Any show would succeed, so the empty `shows` at the end proves that the manager never got as
  // far as asking for one.
  scriptShows({agree()});
  loseOurIcons();
  // A leftover from an imagined earlier attempt, so that finding it gone below shows it was really
  // cleared.
  manager->hideReveal().retries().setLastHideAttemptGapForTesting(Gap::lostInk({"x1"}));
  const auto screens = platform::Screens::all();
  ASSERT_FALSE(screens.empty());
  const std::string givenUp = "TIGHT no inputs  screen " + screens.front().name + "  notched true  barHeight 33.0";

  EXPECT_EQ(collapseTight(), false);
  EXPECT_EQ(logged("RETRY collapseTight with no inputs"), 0);
  EXPECT_EQ(logged(givenUp), 1);
  EXPECT_FALSE(manager->hideReveal().retries().lastHideAttemptGap())
      << "cleared at the start, and giving up notes nothing";
  EXPECT_EQ(systemLogged("tight spacing not applied"), 0);

  // Under a packed cover the plan may be missing only while the bar moves: ten tries, 0.3 s apart.
  packUnderCover();
  answered.reset();
  startCollapseTight();
  // Ten waits of 0.3 s make 3.0 s, so at 2.95 s the last one is still running.
  driver.advance(2.95);
  EXPECT_FALSE(answered) << "ten waits of 0.3 s have not passed";
  driver.advance(10);
  EXPECT_EQ(answered, false);
  EXPECT_EQ(logged("RETRY collapseTight with no inputs, attempt "), 10);
  // The longer number is chosen on purpose: a fragment ending in "attempt 1" would match attempt
  // 10 as well.
  EXPECT_EQ(logged("RETRY collapseTight with no inputs, attempt 10"), 1);
  // One entry from the run with nothing packed and one from this run, after its ten retries.
  EXPECT_EQ(logged(givenUp), 2);
  EXPECT_TRUE(shows.empty());
  EXPECT_FALSE(manager->hideReveal().retries().lastTightGap());
  EXPECT_TRUE(notices.empty());
}

TEST_F(CollapseTightTest, ASolidBarIsRefusedSilentlyAndTheNextCompletedRunForgetsIt) {
  scriptShows({refuse(Gap::solidBar())});
  leaveRoutes();

  EXPECT_EQ(collapseTight(), false);
  EXPECT_TRUE(manager->packedReplanning().lastRefusalWasSolidBar());
  // Kept although no packed cover is showing. With the disagreeing-frame refusals above, the same
  // situation clears them.
  EXPECT_TRUE(routesKept());
  // A solid bar is not retried, and it is noted neither as the last tight gap nor as the last
  // attempt's gap.
  EXPECT_EQ(shows.size(), 1U);
  EXPECT_EQ(systemLogged("tight spacing not applied"), 0);
  EXPECT_FALSE(manager->hideReveal().retries().lastTightGap());
  EXPECT_FALSE(manager->hideReveal().retries().lastHideAttemptGap());

  shows.clear();
  answered.reset();
  scriptShows({refuse(Gap::compose("the cover rect does not fit the capture"))});
  EXPECT_EQ(collapseTight(), false);
  // This run was refused too. The mark means that the latest completed run met a solid bar, so
  // another kind of refusal is enough to drop it.
  EXPECT_FALSE(manager->packedReplanning().lastRefusalWasSolidBar());
  EXPECT_EQ(systemLogged("(compose(\"the cover rect does not fit the capture\")) — falling back"), 1);
}

TEST_F(CollapseTightTest, SuccessWithoutAnOverflowControlUsesThePackedCoverAndOwesALayoutRefresh) {
  ASSERT_FALSE(DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame) << "five icons leave the pile closed";
  scriptShows({agree()});
  packedScript().sawWidthChange = true;
  // This and the next two lines plant leftovers of earlier runs: pending fence changes, a
  // solid-bar refusal and an old gap. A successful run has to clear each of them, as the checks
  // below show.
  manager->packedReplanning().setPendingFenceChangesForTesting({"x3"});
  manager->packedReplanning().noteRefusalOverSolidBar(true);
  manager->hideReveal().retries().setLastHideAttemptGapForTesting(Gap::lostInk({"x1"}));
  int applied = 0;
  manager->hooks.onPackingApplied = [&applied] { ++applied; };

  EXPECT_EQ(collapseTight(), true);
  ASSERT_TRUE(manager->sweepStart().packedLayoutShowing());
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(manager->drawnIcons().routes().empty());
  // Each item in the shown request needs a route under the same id, or a click on its drawn
  // picture could not be matched to the real icon.
  for (const auto& item : manager->cover->packed().state()->inputs.items) {
    EXPECT_TRUE(manager->drawnIcons().routes().contains(item.id)) << item.id;
  }
  ASSERT_TRUE(manager->drawnIcons().band());
  EXPECT_GT(manager->drawnIcons().band()->width(), 0);
  EXPECT_FALSE(manager->packedReplanning().pendingFenceChanges());
  EXPECT_TRUE(manager->packedRefreshes().tightLayoutRefreshPending());
  EXPECT_FALSE(manager->cover->shield().isShowing());
  EXPECT_FALSE(manager->packedReplanning().lastRefusalWasSolidBar());
  EXPECT_FALSE(manager->hideReveal().retries().lastHideAttemptGap());
  EXPECT_EQ(shows.size(), 1U);
  EXPECT_EQ(systemLogged("tight spacing not applied"), 0);
}

TEST_F(CollapseTightTest, SuccessWithAnOverflowControlShieldsItAndOwesNoRefresh) {
  ASSERT_TRUE(crowdTheBarIntoThePile());
  // Read before the hide, so that the shield's frame is compared with where the control stood when
  // the hide began.
  const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  ASSERT_TRUE(arrow);
  scriptShows({agree()});

  EXPECT_EQ(collapseTight(), true);
  ASSERT_TRUE(manager->sweepStart().packedLayoutShowing());
  EXPECT_TRUE(manager->cover->shield().isShowing()) << manager->cover->shield().lastRefusal();
  EXPECT_EQ(manager->cover->shield().frame(), arrow);
  EXPECT_FALSE(manager->packedRefreshes().tightLayoutRefreshPending());
}

TEST_F(CollapseTightTest, ARevealWhileItWaitsWinsAndNothingIsShown) {
  const struct {
    const char* name;
    bool duringPhotograph;  // else during the wait before a retry
  } cases[] = {{"during the photograph", true}, {"during a retry wait", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shows.clear();
    std::optional<bool> hidden;
    int applied = 0;
    // The hook refers to this pass's counter, so it is set anew in each pass before anything can
    // call it.
    manager->hooks.onPackingApplied = [&applied] { ++applied; };
    if (c.duringPhotograph) {
      holdShows();
    } else {
      // The second answer agrees, so a retry that ran in spite of the reveal would put a cover up
      // and be noticed.
      scriptShows({refuse(Gap::overlappingBoxes({"x0", "x1"})), agree()});
    }

    // Goes through the manager's own entry point instead of startCollapseTight, because the caller
    // is what clears the in-flight flag checked at the end.
    manager->collapse(false, true, [&hidden](bool up) { hidden = up; });
    driver.runUntilIdle();
    ASSERT_EQ(shows.size(), 1U);
    // Shorter than the 0.3 s wait before a retry, so in the second case the reveal falls inside
    // that wait.
    driver.advance(0.1);
    manager->showAllIcons();
    if (c.duringPhotograph) {
      ASSERT_TRUE(heldShow && heldInputs);
      // The photograph succeeds, but only after the reveal. The late agreement must be dropped.
      heldShow(planFromRequest(*heldInputs));
    }
    driver.advance(10);

    EXPECT_EQ(hidden, false);
    EXPECT_EQ(shows.size(), 1U) << "no show after the reveal";
    EXPECT_FALSE(manager->collapsed());
    ASSERT_NE(manager->cover, nullptr);
    EXPECT_FALSE(manager->cover->shownRegion()) << "neither the packed nor the plain cover";
    EXPECT_FALSE(manager->cover->panel() && manager->cover->panel()->isVisible());
    EXPECT_TRUE(manager->drawnIcons().routes().empty());
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(manager->sweepStart().tightInFlight());
  }
  EXPECT_EQ(logged("TIGHT dropped - the icons were revealed"), 2);
  EXPECT_EQ(systemLogged("tight spacing not applied"), 0);
}

TEST_F(CollapseTightTest, ACoverReplacedDuringThePhotographIsTornDown) {
  holdShows();
  startCollapseTight();
  driver.runUntilIdle();
  ASSERT_TRUE(heldShow);

  // The manager moves on to another cover while the first one still takes its photograph.
  std::unique_ptr<DodiRerCoverController> first = std::move(manager->cover);
  manager->ensureCover();
  // The answer is an agreement, so the false below can only come from the cover having been
  // replaced.
  heldShow(planFromRequest(*heldInputs));
  driver.advance(1);

  EXPECT_EQ(answered, false);
  EXPECT_FALSE(first->shownRegion());
  EXPECT_FALSE(first->packed().state());
  EXPECT_FALSE(manager->sweepStart().packedLayoutShowing());
  EXPECT_TRUE(manager->drawnIcons().routes().empty());
  EXPECT_EQ(logged("TEARDOWN from"), 1);
}

TEST_F(CollapseTightTest, TheBarIsReadAgainOnlyWhenItsItemsAreOlderThanTwoSeconds) {
  scriptShows({agree()});
  // The limit itself still counts as fresh: at exactly 2.0 s the items are used as they are, at
  // 2.5 s they are read again.
  const struct {
    platform::TimeInterval age;
    bool readAgain;
  } cases[] = {{1.0, false}, {2.0, false}, {2.5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    manager->refreshCache();
    driver.advance(c.age);
    const platform::Date read = manager->barCache().stamp();
    // Makes sure that letting the time pass did not itself cause a read, which would leave the
    // items younger than the case says.
    ASSERT_DOUBLE_EQ(platform::Clock::now() - read, c.age);
    answered.reset();
    startCollapseTight();
    driver.runUntilIdle();

    EXPECT_EQ(manager->barCache().stamp() != read, c.readAgain);
    EXPECT_EQ(answered, true);
    // Takes the packed cover down again, so the next case does not start under one.
    manager->cover->hidePrimaryPanelPreservingOverflowShield();
  }
}

}  // namespace
