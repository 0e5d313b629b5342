/*
 * Checks when a menu bar shows itself over a full-screen application, first as a pure step
 * function from state, pointer distance and title-bar strip to the next state, then as a watcher
 * on a simulated desktop. The watcher acts on mouse moves and timer ticks, finds the strip among
 * the front application's windows, and reports changes of `revealed` through a callback that the
 * fixture collects in `reports`. Time passes when a test advances the simulated clock, so a window
 * changed without a mouse move is noticed at the next `poll()`.
 */
#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"

#include "platform/EventMonitor.h"
#include "platform/Screen.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>

using DodiRerFullScreenRevealLogic::State;
using DodiRerFullScreenRevealLogic::Titlebar;
using platform::Point;
using platform::Rect;

namespace DodiRerFullScreenRevealLogic {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `State`; elsewhere a failed comparison would fall back to a byte dump.
void PrintTo(const State& state, std::ostream* out) {
  *out << "{revealed " << state.revealed << ", settled " << state.settled << ", sawHidden " << state.sawHidden
       << ", bounced " << state.bounced << "}";
}
}  // namespace DodiRerFullScreenRevealLogic

namespace {

// Bar height in points. Other limits build on it: the plain hold distance is 24 + 24 = 48, and a
// strip at rest has its top at 24.
constexpr double kBar = 24;

// The third member is the strip's foot, not its height: `strip(kBar)` gives top 24, alpha 1 and
// foot 52.
Titlebar strip(double top, double alpha = 1, double height = 28) { return Titlebar{top, alpha, top + height}; }

// --- The step rule ---

struct StepCase {
  const char* why;
  State before;
  // Distance from the display's top edge down to the pointer; no value means that the pointer is
  // on another display.
  std::optional<double> fromTop;
  // No value means that the front application has no strip.
  std::optional<Titlebar> titlebar;
  State after;
};

// The rule in short: a strip with alpha below 0.05 resets the state to `sawHidden` alone. Once
// that is set, a visible strip's position decides and the pointer no longer matters. Without it
// the pointer distance decides, and a strip's foot can extend how far the reveal holds.
TEST(DodiRerFullScreenRevealLogic, StepRuleTable) {
  const State none;
  const State shown{.revealed = true};
  const State hidden{.sawHidden = true};
  // The strip has come back but stands away from its rest position under the bar.
  const State bouncedUp{.revealed = true, .sawHidden = true, .bounced = true};
  // Back at rest after the bounce; the next departure from rest ends the reveal.
  const State settledDown{.revealed = true, .settled = true, .sawHidden = true, .bounced = true};
  // The cycle is used up: the bar stays down until the strip is hidden again or goes missing.
  const State settledUp{.settled = true, .sawHidden = true, .bounced = true};
  // The hold limit is the larger of bar height and strip foot, plus one bar height, and reaching
  // it already lets go. A foot of 52 gives 52 + 24 = 76, so 75 holds and 76 does not; a foot of 10
  // gives 24 + 24 = 48, so 47 holds.
  const StepCase cases[] = {
      {"pointer at the top edge reveals", none, 1, std::nullopt, shown},
      {"1 pt is the last distance that reveals", none, 1.0, std::nullopt, shown},
      {"1.5 pt from not revealed is not enough", none, 1.5, std::nullopt, none},
      {"40 pt keeps it (below 24 + 24)", shown, 40, std::nullopt, shown},
      {"48 pt lets it go", shown, 48, std::nullopt, none},
      {"a visible strip never seen hidden reaches further: 52 + 24", shown, 75, strip(kBar), shown},
      {"... and not past its foot plus a bar", shown, 76, strip(kBar), none},
      {"a shallow strip still reaches a bar's height below the bar", shown, 47, strip(0, 1, 10), shown},
      {"pointer on another display clears", shown, std::nullopt, std::nullopt, none},
      {"pointer on another display with nothing set", none, std::nullopt, std::nullopt, none},
      {"an invisible strip wins over the pointer at the edge", shown, 0, strip(kBar, 0.04), hidden},
      {"an invisible strip clears settled and bounced", settledDown, 0, strip(kBar, 0), hidden},
      {"alpha 0.05 counts as visible", hidden, 300, strip(kBar, 0.05), State{.revealed = true, .sawHidden = true}},
      {"visible after hidden reveals at once, pointer far", hidden, 500, strip(kBar), State{.revealed = true, .sawHidden = true}},
      {"visible after hidden, pointer elsewhere", hidden, std::nullopt, strip(kBar), State{.revealed = true, .sawHidden = true}},
      {"seen away from rest sets bounced", hidden, 1, strip(kBar - 5), bouncedUp},
      {"0.5 pt off rest is away", hidden, 1, strip(kBar + 0.5), bouncedUp},
      {"0.4 pt off rest is at rest", hidden, 1, strip(kBar - 0.4), State{.revealed = true, .sawHidden = true}},
      {"at rest after a bounce settles", bouncedUp, 1, strip(kBar), settledDown},
      {"settled stays revealed while at rest", settledDown, 700, strip(kBar), settledDown},
      {"settled, away again clears revealed", settledDown, 1, strip(kBar - 5), settledUp},
      {"once cleared it stays clear at rest", settledUp, 1, strip(kBar), settledUp},
      {"a missing strip forgets the cycle; the pointer decides", settledDown, 1, std::nullopt, shown},
      {"a missing strip, pointer far", bouncedUp, 200, std::nullopt, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DodiRerFullScreenRevealLogic::step(c.before, c.fromTop, c.titlebar, kBar), c.after) << c.why;
  }
}

// Carries one state through a whole cycle, where the table checks single steps. The pointer stays
// 1 pt from the top, near enough to reveal by itself, so each cleared `revealed` is the strip's
// doing.
TEST(DodiRerFullScreenRevealLogic, BounceSettleBounceAgain) {
  using DodiRerFullScreenRevealLogic::step;
  State state;
  state = step(state, 1, strip(kBar, 0), kBar);
  EXPECT_FALSE(state.revealed);
  state = step(state, 1, strip(kBar - 5), kBar);
  EXPECT_EQ(state, (State{.revealed = true, .sawHidden = true, .bounced = true}));
  state = step(state, 1, strip(kBar), kBar);
  EXPECT_EQ(state, (State{.revealed = true, .settled = true, .sawHidden = true, .bounced = true}));
  // With `settled` set, a second move to 19 is read as the strip leaving, not as another bounce.
  state = step(state, 1, strip(kBar - 5), kBar);
  EXPECT_FALSE(state.revealed);
  state = step(state, 1, strip(kBar), kBar);
  EXPECT_FALSE(state.revealed);
  EXPECT_TRUE(state.settled);
  // Hidden again starts the cycle over.
  state = step(state, 1, strip(kBar, 0), kBar);
  state = step(state, 1, strip(kBar), kBar);
  EXPECT_EQ(state, (State{.revealed = true, .sawHidden = true}));
}

// --- The watcher on the simulated desktop ---

// The world's one 1440x900 display, bar height 24, and a full-screen application in front.
class DodiRerFullScreenRevealTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    app = driver.launchApp("com.example.Busy", "Busy");
    driver.activateApp(app);
    // 300 pt down is well outside the zone where a move starts the poll, so a new watcher reports
    // nothing until a test brings the pointer up.
    driver.movePointer(Point{700, 300});
    // Taken before a watcher exists, so tests compare with the monitors the world itself holds
    // instead of with zero.
    baselineMonitors = platform::EventMonitor::countForTesting();
  }

  // The callback can run before the constructor returns, when the pointer is already at the edge.
  // It writes to the fixture, which outlives a watcher kept in a test's local variable.
  std::unique_ptr<DodiRerFullScreenReveal> watch(std::size_t displayIndex = 0) {
    const auto screens = platform::Screens::all();
    return std::make_unique<DodiRerFullScreenReveal>(screens.at(displayIndex), kBar,
                                                     [this](bool revealed) { reports.push_back(revealed); });
  }
  // The pointer `fromTop` points below the first display's top edge.
  void pointerAt(double fromTop, double x = 700) { driver.postMouseMove(Point{x, fromTop}); }
  // One poll step.
  void poll() { driver.advance(1.0 / 30); }

  pid_t app = 0;
  std::size_t baselineMonitors = 0;
  // One entry per change of `revealed`, in order; a step that changes nothing adds none.
  std::vector<bool> reports;
};

TEST_F(DodiRerFullScreenRevealTest, PointerAloneRevealsAtTheEdgeAndHoldsWithinTwoBars) {
  pointerAt(300);
  auto watcher = watch();
  EXPECT_EQ(platform::EventMonitor::countForTesting(), baselineMonitors + 2);
  pointerAt(1);
  EXPECT_THAT(reports, testing::ElementsAre(true));
  pointerAt(40);
  poll();
  poll();
  EXPECT_THAT(reports, testing::ElementsAre(true)) << "40 < 24 + 24 keeps it, and repeated ticks say nothing";
  pointerAt(48);
  EXPECT_THAT(reports, testing::ElementsAre(true, false));
  // Inside the 48 pt hold range but past the 1 pt reveal range. The gap between the two limits
  // keeps a pointer near the edge from switching the bar back and forth.
  pointerAt(1.5);
  poll();
  EXPECT_THAT(reports, testing::ElementsAre(true, false)) << "1.5 pt from not revealed reports nothing";
}

// No mouse move follows the constructor, so the report has to come from a first look at the
// pointer during construction.
TEST_F(DodiRerFullScreenRevealTest, StartsWatchingAtOnceWhereThePointerAlreadyIs) {
  pointerAt(0);
  auto watcher = watch();
  EXPECT_THAT(reports, testing::ElementsAre(true));
  EXPECT_TRUE(watcher->polling());
}

TEST_F(DodiRerFullScreenRevealTest, PointerOnAnotherDisplay) {
  // A taller display to the right: its top edge is 180 pt above the first one's in global space.
  driver.addDisplay(Rect::make(1440, 0, 1920, 1080));
  driver.runUntilIdle();
  auto first = watch(0);
  std::vector<bool> secondReports;
  const auto screens = platform::Screens::all();
  auto second = std::make_unique<DodiRerFullScreenReveal>(
      screens.at(1), kBar, [&](bool revealed) { secondReports.push_back(revealed); });

  pointerAt(1);
  EXPECT_THAT(reports, testing::ElementsAre(true));
  EXPECT_TRUE(secondReports.empty()) << "the first display's top is 181 pt down the second one";

  driver.postMouseMove(Point{2000, -180});  // the second display's top edge
  EXPECT_THAT(reports, testing::ElementsAre(true, false));
  EXPECT_THAT(secondReports, testing::ElementsAre(true));
  // The right edge belongs to the next display, the bottom edge to this one.
  driver.postMouseMove(Point{1440, -179.5});
  EXPECT_THAT(secondReports, testing::ElementsAre(true));
  EXPECT_THAT(reports, testing::ElementsAre(true, false));
}

// Which windows count as the front application's title-bar strip: an invisible one that is
// taken sets `sawHidden`.
TEST_F(DodiRerFullScreenRevealTest, StripRules) {
  // Comparisons with NaN are false, so a limit written as "reject when larger" would let such a
  // frame through; the NaN rows pin down that it is refused.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    Rect global;
    bool isStrip;
  };
  // The limits in numbers: 90 % of 1440 is 1296, still wide enough, and bar + 2 is 26, still high
  // enough.
  const Case cases[] = {
      {"at rest under the bar", Rect::make(0, kBar, 1440, 28), true},
      {"at the top edge", Rect::make(0, 0, 1440, 28), true},
      {"top at bar + 2", Rect::make(0, kBar + 2, 1440, 28), true},
      {"top below bar + 2", Rect::make(0, kBar + 2.5, 1440, 28), false},
      {"above the display's top", Rect::make(0, -1, 1440, 28), false},
      {"90 % of the width", Rect::make(0, kBar, 1296, 28), true},
      {"narrower than 90 %", Rect::make(0, kBar, 1295, 28), false},
      {"half a point off the left edge", Rect::make(0.5, kBar, 1440, 28), true},
      {"a point off the left edge", Rect::make(1, kBar, 1440, 28), false},
      {"a point left of the left edge", Rect::make(-1, kBar, 1440, 28), false},
      {"119 pt tall", Rect::make(0, kBar, 1440, 119), true},
      {"120 pt tall", Rect::make(0, kBar, 1440, 120), false},
      {"no height", Rect::make(0, kBar, 1440, 0), false},
      {"non-finite height", Rect::make(0, kBar, 1440, nan), false},
      {"non-finite top", Rect::make(0, nan, 1440, 28), false},
      {"infinite width", Rect::make(0, kBar, std::numeric_limits<double>::infinity(), 28), false},
  };
  for (const auto& c : cases) {
    // Alpha 0.04 lies below the 0.05 visibility limit, so an accepted frame sets `sawHidden` and a
    // refused one leaves it clear.
    const std::uint32_t window = driver.addAppWindow(app, c.global, 0, 0.04);
    auto watcher = watch();
    // Near enough for the watcher to act on the move, yet past the 1 pt at which the pointer alone
    // would reveal.
    pointerAt(10);
    EXPECT_EQ(watcher->state().sawHidden, c.isStrip) << c.why;
    watcher.reset();
    driver.setWindowFrame(window, Rect::make(0, 500, 100, 100));  // out of the way of the next case
  }
}

TEST_F(DodiRerFullScreenRevealTest, StripIsTheFrontmostApplicationsFirstPassingWindow) {
  const pid_t other = driver.launchApp("com.example.Other", "Other");
  // Another process's strip in front counts for nothing.
  driver.addAppWindow(other, Rect::make(0, kBar, 1440, 28), 5, 0.04);
  const std::uint32_t visible = driver.addAppWindow(app, Rect::make(0, kBar, 1440, 28), 0, 1);
  // In front of the visible one, but too tall: skipped, not the end of the search.
  driver.addAppWindow(app, Rect::make(0, 0, 1440, 900), 0, 0.04);
  auto watcher = watch();
  pointerAt(10);
  // Either invisible window, the other process's strip or the tall one, would have set the flag if
  // it had been taken.
  EXPECT_FALSE(watcher->state().sawHidden);

  // This also shows that the search goes on past the tall window: stopping there would leave no
  // strip and the flag clear.
  driver.setWindowAlpha(visible, 0.04);
  poll();
  EXPECT_TRUE(watcher->state().sawHidden);

  // With another application in front, its windows are looked at instead.
  driver.activateApp(other);
  poll();
  EXPECT_TRUE(watcher->state().sawHidden);
  driver.setWindowAlpha(visible, 1);
  poll();
  EXPECT_TRUE(watcher->state().sawHidden) << "the front application's strip is still invisible";
}

TEST_F(DodiRerFullScreenRevealTest, InvisibleStripHoldsTheBarUpUntilItShows) {
  const std::uint32_t window = driver.addAppWindow(app, Rect::make(0, kBar, 1440, 28), 0, 0.04);
  auto watcher = watch();
  // At the very edge the pointer would reveal on its own; the invisible strip outranks it.
  pointerAt(0);
  poll();
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(watcher->polling());

  // No mouse event from here on: the running timer has to notice the alpha change by itself.
  driver.setWindowAlpha(window, 1);
  poll();
  EXPECT_THAT(reports, testing::ElementsAre(true));
  driver.setWindowAlpha(window, 0);
  poll();
  EXPECT_THAT(reports, testing::ElementsAre(true, false));
}

TEST_F(DodiRerFullScreenRevealTest, BounceSettleAndBounceAgain) {
  const std::uint32_t window = driver.addAppWindow(app, Rect::make(0, kBar, 1440, 28), 0, 0);
  auto watcher = watch();
  pointerAt(5);
  poll();
  EXPECT_TRUE(watcher->state().sawHidden);

  // Frame and alpha both change between two ticks, so a single step sees the strip visible and at
  // 19, and sets `revealed` and `bounced` together.
  driver.setWindowFrame(window, Rect::make(0, kBar - 5, 1440, 28));
  driver.setWindowAlpha(window, 1);
  poll();
  EXPECT_THAT(reports, testing::ElementsAre(true));
  EXPECT_TRUE(watcher->state().bounced);

  driver.setWindowFrame(window, Rect::make(0, kBar, 1440, 28));
  pointerAt(600);  // settled keeps the poll going far from the top
  poll();
  EXPECT_TRUE(watcher->state().settled);
  EXPECT_TRUE(watcher->polling());

  driver.setWindowFrame(window, Rect::make(0, kBar - 5, 1440, 28));
  poll();
  EXPECT_THAT(reports, testing::ElementsAre(true, false));
  driver.setWindowFrame(window, Rect::make(0, kBar, 1440, 28));
  poll();
  poll();
  EXPECT_THAT(reports, testing::ElementsAre(true, false));

  // A strip pushed lower than bar + 2 is no strip: the pointer rule takes over.
  driver.setWindowFrame(window, Rect::make(0, kBar + 3, 1440, 28));
  pointerAt(1);
  EXPECT_THAT(reports, testing::ElementsAre(true, false, true));
  EXPECT_FALSE(watcher->state().sawHidden);
}

// The near zone ends 80 pt below the bar, at 24 + 80 = 104 inclusive. A move inside it starts the
// timer; a tick stops the timer once the pointer is outside and nothing is revealed.
TEST_F(DodiRerFullScreenRevealTest, PollRunsOnlyNearTheTopOrWhileRevealed) {
  pointerAt(500);
  auto watcher = watch();
  pointerAt(600);
  EXPECT_FALSE(watcher->polling()) << "far moves are ignored without a timer";

  pointerAt(kBar + 80);
  EXPECT_TRUE(watcher->polling());
  poll();
  EXPECT_TRUE(watcher->polling());

  // Far from the top, with nothing revealed: the move itself is ignored, the next tick stops.
  pointerAt(kBar + 80.5);
  EXPECT_TRUE(watcher->polling());
  poll();
  EXPECT_FALSE(watcher->polling());
  driver.advance(1);
  EXPECT_FALSE(watcher->polling());

  // A new move near the top starts a new timer; revealed keeps it while the pointer is away.
  pointerAt(1);
  EXPECT_TRUE(watcher->polling());
  driver.movePointer(Point{700, 600});  // no move event: only the poll sees it
  poll();
  EXPECT_THAT(reports, testing::ElementsAre(true, false));
  poll();
  EXPECT_FALSE(watcher->polling());
}

TEST_F(DodiRerFullScreenRevealTest, NothingAfterStop) {
  auto watcher = watch();
  pointerAt(1);
  ASSERT_THAT(reports, testing::ElementsAre(true));
  // Stopping takes back the timer and both monitors, and reports no closing `false` although the
  // bar was revealed.
  watcher->stop();
  EXPECT_FALSE(watcher->polling());
  EXPECT_EQ(platform::EventMonitor::countForTesting(), baselineMonitors);

  pointerAt(500);
  driver.advance(1);
  pointerAt(1);
  driver.advance(1);
  EXPECT_THAT(reports, testing::ElementsAre(true));
  // A second stop is allowed and changes nothing.
  watcher->stop();
  EXPECT_FALSE(watcher->polling());
}

// The callback runs in the middle of the watcher's own work, so by the time it returns the watcher
// may be stopped or already destroyed. Code that follows a report has to reckon with both.
TEST_F(DodiRerFullScreenRevealTest, OwnerMayStopOrDropTheWatcherWhileTold) {
  std::unique_ptr<DodiRerFullScreenReveal> watcher;
  int calls = 0;
  // The lambdas use `watcher`, which is still null while the first constructor runs. With the
  // pointer at the edge the constructor would report and the callback would call `stop()` through
  // null, so the pointer is parked far down first.
  pointerAt(300);
  const auto screen = platform::Screens::all().at(0);
  watcher = std::make_unique<DodiRerFullScreenReveal>(screen, kBar, [&](bool) {
    ++calls;
    watcher->stop();
  });
  pointerAt(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(watcher->polling()) << "a stopped watcher starts no timer";
  // Besides checking that a stopped watcher is silent, this parks the pointer again before the
  // next constructor runs.
  pointerAt(300);
  EXPECT_EQ(calls, 1);

  watcher = std::make_unique<DodiRerFullScreenReveal>(screen, kBar, [&](bool) {
    // Counted before the reset, since the lambda's captures may go away together with the watcher
    // that holds it.
    ++calls;
    watcher.reset();
  });
  pointerAt(1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(watcher, nullptr);
  EXPECT_EQ(platform::EventMonitor::countForTesting(), baselineMonitors);
  pointerAt(300);
  driver.advance(1);
  EXPECT_EQ(calls, 2);
}

TEST_F(DodiRerFullScreenRevealTest, DestructionRemovesMonitorsAndTimer) {
  {
    // The scope ends with the timer running and the bar revealed, so the destructor has both to
    // deal with and must not report a closing `false`.
    auto watcher = watch();
    pointerAt(1);
    EXPECT_TRUE(watcher->polling());
  }
  EXPECT_EQ(platform::EventMonitor::countForTesting(), baselineMonitors);
  pointerAt(300);
  driver.advance(1);
  EXPECT_THAT(reports, testing::ElementsAre(true));
}

}  // namespace
