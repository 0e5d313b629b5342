// The shown packed cover's upkeep on the virtual clock: pixel, backdrop and layout refreshes one
// photograph at a time, their retries, the settled re-read, and re-plans the user outran.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Screen.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using LayoutAnswer = DodiRerCoverController::TightLayoutAnswer;
using DoneAnswer = DodiRerCoverController::TightDoneAnswer;
using LayoutDone = std::function<void(LayoutAnswer)>;

int systemLogged(const std::string& fragment) {
  int count = 0;
  for (const auto& entry : platform::SystemLog::capturedForTesting()) {
    if (entry.text.find(fragment) != std::string::npos) ++count;
  }
  return count;
}

// A packed hide of Busy's five items, then photographs the test answers: each pixel refresh
// takes the next scripted answer (the shown layout once they run out), and a photograph can
// be held to answer later, as a slow capture would.
class RefreshTest : public ManagerWorldTest {
 protected:
  void SetUp() override {
    ManagerWorldTest::SetUp();
    defaults().set(HideSettings::kTightSpacingKey, true);
    makeManager();
    driver.launchApp("Busy", 5);
    driver.runUntilIdle();
    scriptPackedHide();
    auto& script = packedScript();
    script.showTight = [this](const TightCoverInputs& inputs, bool adoptUnlisted, LayoutDone done) {
      ++shows;
      lastAdoptUnlisted = adoptUnlisted;
      if (holdShows) {
        heldShow = [inputs, done] { done(planFromRequest(inputs)); };
        return;
      }
      done(planFromRequest(inputs));
    };
    script.refreshPixels = [this](LayoutDone done) {
      ++pixelShots;
      if (holdPixels) {
        heldPixels = done;
        return;
      }
      answerPixels(done);
    };
    script.refreshBackdrop = [this](std::function<void(DoneAnswer)> done) {
      ++backdropShots;
      if (backdropAnswers.empty()) {
        done({});
        return;
      }
      const DoneAnswer answer = backdropAnswers.front();
      backdropAnswers.pop_front();
      done(answer);
    };

    // This bar gives the sweep spacer nothing to push, so it would retry every 5 s and hold
    // each refresh while it settles; the upkeep is the same without it.
    manager->sweepDriver().setSpacerForTesting(nullptr);
    beforeHide();
    manager->collapse(false, true, {});
    driver.runUntilIdle();
    ASSERT_TRUE(manager->collapsed());
    ASSERT_TRUE(manager->sweepStart().packedLayoutShowing());
    ASSERT_FALSE(manager->sweepStart().tightInFlight());
    // What the hide itself set going is over; counts start here.
    mark();
  }

  // Changes to the bar that must come before the hide: after it they would re-plan the cover.
  virtual void beforeHide() {}

  void TearDown() override {
    // The diagnostics lines since the mark say what the refreshes did.
    if (HasFailure()) std::cerr << log().substr(std::min(logMark_, log().size()));
    ManagerWorldTest::TearDown();
  }

  void answerPixels(const LayoutDone& done) {
    if (pixelAnswers.empty()) {
      done(manager->cover->packed().state()->layout);
      return;
    }
    const LayoutAnswer answer = pixelAnswers.front();
    pixelAnswers.pop_front();
    done(answer);
  }
  void releasePixels() {
    ASSERT_TRUE(heldPixels);
    holdPixels = false;
    auto done = std::exchange(heldPixels, {});
    answerPixels(done);
  }
  void releaseShow() {
    ASSERT_TRUE(heldShow);
    holdShows = false;
    std::exchange(heldShow, {})();
  }

  void mark() {
    logMark_ = log().size();
    shows = 0;
    pixelShots = 0;
    backdropShots = 0;
  }
  // Lines holding `fragment` since the last mark.
  int since(const std::string& fragment) const {
    return occurrences(log().substr(std::min(logMark_, log().size())), fragment);
  }

  std::deque<LayoutAnswer> pixelAnswers;
  std::deque<DoneAnswer> backdropAnswers;
  bool holdPixels = false;
  bool holdShows = false;
  LayoutDone heldPixels;
  std::function<void()> heldShow;
  int shows = 0;
  int pixelShots = 0;
  int backdropShots = 0;
  bool lastAdoptUnlisted = false;

 private:
  std::size_t logMark_ = 0;
};

// --- One photograph at a time ---

struct DuringReplanCase {
  const char* name;
  bool layoutAskedToo;
  int pixelShots;  // the queued pixel request runs after the re-plan, unless a new plan replaced it
  int shows;
};

class PixelDuringReplanTest : public RefreshTest, public ::testing::WithParamInterface<DuringReplanCase> {};

TEST_P(PixelDuringReplanTest, APixelRequestWaitsForTheReplanAndALayoutRequestGoesFirst) {
  const DuringReplanCase c = GetParam();
  holdShows = true;
  manager->packedRefreshes().refreshTightLayout(false, 500);
  driver.runUntilIdle();
  ASSERT_EQ(shows, 1);
  ASSERT_TRUE(manager->sweepStart().tightInFlight());

  manager->packedRefreshes().refreshTightPixels(false, 501);
  EXPECT_EQ(since("HOLD refreshPixels queued - a capture is in flight"), 1);
  EXPECT_TRUE(manager->packedRefreshes().tightPixelRefreshPending());
  if (c.layoutAskedToo) {
    manager->packedRefreshes().refreshTightLayout(false, 502);
    EXPECT_EQ(since("HOLD refreshLayout queued - a capture is in flight"), 1);
  }

  releaseShow();
  driver.runUntilIdle();

  EXPECT_EQ(pixelShots, c.pixelShots);
  EXPECT_EQ(shows, c.shows);
  EXPECT_EQ(since("WHY refreshPixels asked from line"), c.pixelShots);
  EXPECT_FALSE(manager->packedRefreshes().tightPixelRefreshPending());
  EXPECT_FALSE(manager->packedRefreshes().tightLayoutRefreshPending());
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  EXPECT_TRUE(manager->sweepStart().packedLayoutShowing());
}

INSTANTIATE_TEST_SUITE_P(Queued, PixelDuringReplanTest,
                         ::testing::Values(DuringReplanCase{"PixelOnly", false, 1, 1},
                                           DuringReplanCase{"LayoutToo", true, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefreshTest, APixelRequestDuringTheWalkRunsAtOnceThenItsPictureGivesWayToAFreshWalk) {
  manager->packedRefreshes().refreshTightLayout(false, 600);
  ASSERT_TRUE(manager->packedRefreshes().tightLayoutWalking());
  holdPixels = true;

  manager->packedRefreshes().refreshTightPixels(false, 601);
  EXPECT_EQ(since("WHY refreshPixels asked from line 601"), 1) << "a walk does not hold a repaint";
  EXPECT_EQ(pixelShots, 1);

  driver.runUntilIdle();
  EXPECT_FALSE(manager->packedRefreshes().tightLayoutWalking());
  EXPECT_EQ(since("HOLD refreshLayout queued - a capture is in flight"), 1);
  EXPECT_EQ(shows, 0);

  releasePixels();
  driver.runUntilIdle();
  // The repaint was of the old plan: the bar is read again and planned afresh.
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(since("WHY refreshLayout asked from line"), 1);
  EXPECT_FALSE(manager->packedRefreshes().tightLayoutRefreshPending());
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
}

// --- Failures and retries ---

TEST_F(RefreshTest, ThreeLayoutReReadsPerPixelGenerationThenTheDelayedRetry) {
  pixelAnswers = {std::unexpected(TightCoverGap::unclaimedInk(4)),
                  std::unexpected(TightCoverGap::plan(DodiRerTightCoverPlan::Gap::noOwnIcons())),
                  std::unexpected(TightCoverGap::lostInk({"x1"})), std::unexpected(TightCoverGap::unclaimedInk(2))};

  manager->packedRefreshes().refreshTightPixels(false, 700);
  driver.runUntilIdle();
  // The re-reads carry `retry`, so they stay in this pixel generation; so do its retries.
  manager->packedRefreshes().refreshTightPixels(true, 701);
  driver.runUntilIdle();
  manager->packedRefreshes().refreshTightPixels(true, 702);
  driver.runUntilIdle();

  EXPECT_EQ(since("REPLAN refreshPixels after unclaimed ink - reading the frames again, attempt 1"), 1);
  EXPECT_EQ(since("REPLAN refreshPixels after noOwnIcons - reading the frames again, attempt 2"), 1);
  EXPECT_EQ(since("REPLAN refreshPixels after lost ink - reading the frames again, attempt 3"), 1);
  EXPECT_EQ(since("WHY refreshLayout asked from line"), 3);
  EXPECT_EQ(since("(retry)\n"), 2 + 3) << "two pixel retries asked here, three re-reads";
  EXPECT_TRUE(lastAdoptUnlisted) << "a re-read may adopt icons only the photograph shows";
  EXPECT_EQ(systemLogged("Tarnfold: pixels refresh FAILED - unclaimedInk(columns: 4)"), 1);
  EXPECT_EQ(systemLogged("Tarnfold: pixels refresh FAILED - plan(noOwnIcons)"), 1);
  EXPECT_EQ(systemLogged("Tarnfold: pixels refresh FAILED - lostInk([\"x1\"])"), 1);

  // A fourth such failure is not read again: the same photograph is retried after 0.25 s.
  manager->packedRefreshes().refreshTightPixels(true, 703);
  driver.runUntilIdle();
  EXPECT_EQ(since("REPLAN refreshPixels after"), 3);
  EXPECT_EQ(manager->packedRefreshes().tightPixelRefreshRetries(), 1);
  const int shotsBefore = pixelShots;
  driver.advance(0.24);
  EXPECT_EQ(pixelShots, shotsBefore);
  driver.advance(0.02);
  EXPECT_EQ(pixelShots, shotsBefore + 1);
  EXPECT_EQ(manager->packedRefreshes().tightPixelRefreshRetries(), 0) << "the retried photograph was published";
  EXPECT_EQ(manager->packedRefreshes().tightPixelNoOwnIconsReplans(), 0);
}

struct GiveUpCase {
  const char* name;
  bool layout;
  const char* why;
  const char* gaveUp;
};

class GiveUpTest : public RefreshTest, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(GiveUpTest, EightDelayedRetriesThenTheChainGivesUpUntilAFreshRequest) {
  const GiveUpCase c = GetParam();
  if (c.layout) {
    // The diagnostics test switch holds every re-plan of the first eight retries.
    writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS",
              "redraw0 redraw1 redraw2 redraw3 redraw4 redraw5 redraw6 redraw7 redraw8");
  } else {
    // The first request and its eight retries fail, and so does the fresh request after them.
    for (int i = 0; i < 10; ++i) pixelAnswers.push_back(std::unexpected(TightCoverGap::compose("test")));
  }
  const auto ask = [this, &c](bool retry) {
    if (c.layout) {
      manager->packedRefreshes().refreshTightLayout(retry, 800);
    } else {
      manager->packedRefreshes().refreshTightPixels(retry, 800);
    }
  };

  ask(false);
  driver.runUntilIdle();
  const double waits[] = {0.25, 0.25, 0.25, 0.5, 1.0, 1.5, 2.0, 3.0};
  // Each check stands 0.01 s either side of a retry's due time.
  for (int retry = 0; retry < 8; ++retry) {
    const int before = since(c.why);
    driver.advance(waits[retry] - (retry == 0 ? 0.01 : 0.02));
    driver.runUntilIdle();
    EXPECT_EQ(since(c.why), before) << "retry " << retry + 1 << " came early";
    driver.advance(0.02);
    driver.runUntilIdle();
    EXPECT_EQ(since(c.why), before + 1) << "retry " << retry + 1;
  }
  EXPECT_EQ(since(std::string(c.gaveUp) + " gave up after 8 retries - the picture stays as it is"), 1);
  const int asked = since(c.why);
  driver.advance(10);
  EXPECT_EQ(since(c.why), asked);

  // A fresh request starts a new chain.
  ask(false);
  driver.runUntilIdle();
  driver.advance(0.26);
  EXPECT_EQ(since(c.why), asked + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, GiveUpTest,
    ::testing::Values(GiveUpCase{"Pixels", false, "WHY refreshPixels asked from line", "HOLD refreshPixels"},
                      GiveUpCase{"Layout", true, "TEST_SCREENS skips redraw", "HOLD refreshLayout"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefreshTest, AFreshRequestEndsAStaleRetryChain) {
  pixelAnswers = {std::unexpected(TightCoverGap::compose("test"))};
  manager->packedRefreshes().refreshTightPixels(false, 900);
  driver.runUntilIdle();
  ASSERT_EQ(manager->packedRefreshes().tightPixelRefreshRetries(), 1);

  // Answered at once, it succeeds; the old chain's retry then finds a newer generation.
  manager->packedRefreshes().refreshTightPixels(false, 901);
  driver.runUntilIdle();
  driver.advance(5);
  EXPECT_EQ(since("(retry)"), 0);
  EXPECT_EQ(pixelShots, 2);

  // A fresh layout request starts a new pixel generation too.
  pixelAnswers = {std::unexpected(TightCoverGap::compose("test"))};
  manager->packedRefreshes().refreshTightPixels(false, 902);
  driver.runUntilIdle();
  manager->packedRefreshes().refreshTightLayout(false, 903);
  driver.runUntilIdle();
  driver.advance(5);
  EXPECT_EQ(since("(retry)"), 0);
  EXPECT_EQ(pixelShots, 3);
}

// --- Re-plans the user outran ---

struct RevealCase {
  const char* name;
  bool hideAgain;
};

class ReplanAfterRevealTest : public RefreshTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(ReplanAfterRevealTest, APlanPhotographedBeforeARevealIsTakenDown) {
  const RevealCase c = GetParam();
  holdShows = true;
  manager->packedRefreshes().refreshTightLayout(false, 1000);
  driver.runUntilIdle();
  ASSERT_EQ(shows, 1);

  manager->reveal(__LINE__);
  driver.advance(0.5);  // a sweep that was up comes down before the cover lifts
  ASSERT_FALSE(manager->collapsed());
  if (c.hideAgain) {
    // The new hide cannot photograph while the re-plan does: it covers the bar plainly.
    // This bar gives the sweep spacer nothing to push, so it would retry every 5 s and hold
    // each refresh while it settles; the upkeep is the same without it.
    manager->sweepDriver().setSpacerForTesting(nullptr);
    beforeHide();
    manager->collapse(false, true, {});
    driver.runUntilIdle();
    ASSERT_TRUE(manager->collapsed());
  }

  releaseShow();
  driver.runUntilIdle();

  EXPECT_FALSE(manager->sweepStart().packedLayoutShowing()) << "the stale packed picture is down";
  EXPECT_TRUE(manager->drawnIcons().routes().empty());
  EXPECT_FALSE(manager->drawnIcons().band().has_value());
  EXPECT_FALSE(manager->drawnIcons().pendingReplay().has_value());
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
  if (c.hideAgain) {
    // The new hide's plain cover is back over the bar.
    ASSERT_NE(manager->cover, nullptr);
    EXPECT_TRUE(manager->cover->shownRegion().has_value());
    EXPECT_TRUE(manager->cover->panel() && manager->cover->panel()->isVisible());
  } else {
    EXPECT_FALSE(manager->cover->shownRegion().has_value());
    EXPECT_FALSE(manager->cover->panel() && manager->cover->panel()->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Reveals, ReplanAfterRevealTest,
                         ::testing::Values(RevealCase{"Reveal", false}, RevealCase{"RevealThenHideAgain", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefreshTest, ALayoutRefreshOverThePlainCoverReShowsItPlain) {
  manager->reveal(__LINE__);
  driver.advance(0.5);
  packedScript().showTight = [](const TightCoverInputs&, bool, auto done) {
    done(std::unexpected(TightCoverGap::compose("refused for the test")));
  };
  manager->collapse(false, true, {});
  driver.advance(3);
  ASSERT_TRUE(manager->collapsed());
  ASSERT_TRUE(manager->cover->shownRegion().has_value());
  ASSERT_FALSE(manager->cover->packed().state().has_value());
  mark();
  manager->packedRefreshes().setTightLayoutRefreshRetriesForTesting(3);

  manager->packedRefreshes().refreshTightLayout(true, 1100);
  driver.runUntilIdle();

  EXPECT_TRUE(manager->cover->shownRegion().has_value());
  EXPECT_FALSE(manager->cover->packed().state().has_value());
  EXPECT_EQ(manager->packedRefreshes().tightLayoutRefreshRetries(), 0);
  EXPECT_EQ(since("WHY refreshLayout"), 0) << "no packed plan from here";
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
}

// --- The shield step ---

enum class Arrow { none, onCoveredBar, onAnotherScreensBar };

struct ShieldCase {
  const char* name;
  Arrow arrow;
  bool shieldStands;
};

class ShieldStepTest : public RefreshTest, public ::testing::WithParamInterface<ShieldCase> {
 protected:
  void beforeHide() override {
    if (GetParam().arrow == Arrow::none) return;
    // A full bar: the system shows its overflow arrow on the first screen's bar.
    driver.launchApp("Crowd", 40);
    side = driver.addDisplay(platform::Rect::make(1440, 0, 1280, 800), 2, "Side");
    driver.runUntilIdle();
  }
  std::uint32_t side = 0;
};

// Whether a retry could help the shield is not known yet, so a shield that cannot stand never
// holds a repaint back: it is published either way.
TEST_P(ShieldStepTest, ARepaintPutsTheShieldUpWhereItCanAndPublishesRegardless) {
  const ShieldCase c = GetParam();
  ASSERT_EQ(DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame.has_value(), c.arrow != Arrow::none);
  if (c.arrow == Arrow::onAnotherScreensBar) {
    // The packed cover stands on the side display's bar; the arrow is on the first one's.
    ASSERT_TRUE(manager->cover->packed().state().has_value());
    for (const auto& screen : platform::Screens::all()) {
      if (screen.number == side) manager->cover->packed().stateForTesting()->inputs.screen = screen;
    }
  }
  // Only what the repaint's shield step does counts: no shield and no watch before it.
  manager->cover->shield().hide();
  manager->shieldWatch().stop();
  packedScript().sawWidthChange = true;
  mark();
  manager->packedRefreshes().setTightPixelRefreshRetriesForTesting(4);

  manager->packedRefreshes().refreshTightPixels(true, 1200);
  driver.runUntilIdle();

  EXPECT_EQ(manager->cover->shield().frame().has_value(), c.shieldStands);
  EXPECT_EQ(manager->shieldWatch().timer() != nullptr, c.shieldStands) << "the watch follows a shield that stands";
  if (c.arrow == Arrow::onAnotherScreensBar) {
    EXPECT_EQ(manager->cover->shield().lastRefusal(), "Apple's chevron is on another screen's bar");
  }
  EXPECT_EQ(manager->packedRefreshes().tightPixelRefreshRetries(), 0);
  driver.advance(1.01);
  EXPECT_EQ(since("REPLAN settled - the bar was moving, reading it again"), 1) << "the repaint was published";
}

INSTANTIATE_TEST_SUITE_P(Arrows, ShieldStepTest,
                         ::testing::Values(ShieldCase{"NoArrow", Arrow::none, false},
                                           ShieldCase{"OnTheCoveredBar", Arrow::onCoveredBar, true},
                                           ShieldCase{"OnAnotherScreensBar", Arrow::onAnotherScreensBar, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Backdrop ---

struct BackdropCase {
  const char* name;
  std::optional<TightCoverGap> gap;
  int backdropShots;  // the one asked again while the first photographed runs after it...
  int pixelShots;     // ...unless a failed backdrop asked for a repaint, which it then waits for
  const char* systemLine;
};

class BackdropTest : public RefreshTest, public ::testing::WithParamInterface<BackdropCase> {};

TEST_P(BackdropTest, ABackdropAskedAgainRunsOnceTheFirstEndsAndAFailureRepaints) {
  const BackdropCase c = GetParam();
  std::function<void(DoneAnswer)> held;
  packedScript().refreshBackdrop = [this, &held](std::function<void(DoneAnswer)> done) {
    ++backdropShots;
    if (!held) {
      held = done;
      return;
    }
    done({});
  };

  manager->packedRefreshes().refreshTightBackdrop(1300);
  EXPECT_EQ(since("WHY refreshBackdrop asked from line 1300"), 1);
  manager->packedRefreshes().refreshTightBackdrop(1301);
  EXPECT_TRUE(manager->packedRefreshes().tightBackdropRefreshPending()) << "queued silently behind the first";
  EXPECT_EQ(since("WHY refreshBackdrop"), 1);

  holdPixels = true;  // a repaint photographs on a later turn, as a real one would
  if (c.gap) {
    held(std::unexpected(*c.gap));
  } else {
    held({});
  }
  driver.runUntilIdle();

  EXPECT_EQ(backdropShots, c.backdropShots);
  EXPECT_EQ(pixelShots, c.pixelShots);
  if (c.systemLine) {
    EXPECT_EQ(systemLogged(c.systemLine), 1);
  }
  EXPECT_EQ(manager->packedRefreshes().tightBackdropRefreshPending(), c.backdropShots == 1);
  EXPECT_EQ(manager->sweepStart().tightInFlight(), c.pixelShots == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BackdropTest,
    ::testing::Values(BackdropCase{"Shot", std::nullopt, 2, 0, nullptr},
                      BackdropCase{"DimmedAtHome", TightCoverGap::barDimmed({"x0"}), 2, 0, nullptr},
                      BackdropCase{"Failed", TightCoverGap::compose("test"), 1, 1,
                                   "Tarnfold: backdrop refresh FAILED - compose(\"test\")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefreshTest, ARequestQueuedBeforeAPhotographStartsRunsOnceMoreAfterIt) {
  // As when the bar comes back and the owed refreshes are asked for with their flags still set:
  // the photograph that starts leaves the flag alone, so the queued request gets its own.
  manager->packedRefreshes().setTightPixelRefreshPending(true);
  manager->packedRefreshes().refreshTightPixels(false, 1400);
  driver.runUntilIdle();
  EXPECT_EQ(pixelShots, 2);
  EXPECT_FALSE(manager->packedRefreshes().tightPixelRefreshPending());

  manager->packedRefreshes().setTightBackdropRefreshPending(true);
  manager->packedRefreshes().refreshTightBackdrop(1401);
  driver.runUntilIdle();
  EXPECT_EQ(backdropShots, 2);
  EXPECT_FALSE(manager->packedRefreshes().tightBackdropRefreshPending());
  EXPECT_EQ(since("WHY refreshBackdrop asked from line"), 2);

  // Without a queued request one photograph is all.
  mark();
  manager->packedRefreshes().refreshTightBackdrop(1402);
  driver.runUntilIdle();
  EXPECT_EQ(backdropShots, 1);
}

// --- The settled re-read ---

TEST_F(RefreshTest, TenCallsWithinHalfASecondGiveOneReReadASecondAfterTheLast) {
  for (int call = 0; call < 10; ++call) {
    manager->packedRefreshes().scheduleSettledReplan();
    if (call < 9) driver.advance(0.05);
  }
  driver.advance(0.98);
  EXPECT_EQ(since("REPLAN settled"), 0);
  driver.advance(0.03);
  EXPECT_EQ(since("REPLAN settled - the bar was moving, reading it again"), 1);
  EXPECT_FALSE(manager->packedRefreshes().settledReplanWork());
  driver.runUntilIdle();
  EXPECT_EQ(since("WHY refreshLayout asked from line"), 1);
  EXPECT_EQ(shows, 1);

  // Revealed before it fires: nothing is read.
  manager->packedRefreshes().scheduleSettledReplan();
  manager->reveal(__LINE__);
  driver.advance(2);
  EXPECT_EQ(since("REPLAN settled"), 1);
}

}  // namespace
