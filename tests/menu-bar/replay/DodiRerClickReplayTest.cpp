/*
 * Replays clicks on a status item of the simulated desktop and checks both the events delivered
 * and the Landing that comes back. The main fixture launches an app, notes its item's window and
 * frame and parks the pointer; a test then arranges a fault or a rival action, runs the replay and
 * compares the result. Click and restore are acknowledged separately, and a failure text can
 * accompany a click that landed. Faults, taps and cursor state sit in the shared InputWorld, so
 * loops reset it on every turn. The last tests cover target choice, pointer reading and open
 * panels without a replay.
 */
#include "menu-bar/replay/DodiRerClickReplay.h"

#include "platform/BackgroundQueue.h"
#include "platform/HIDSystem.h"
#include "platform/ProcessInfo.h"
#include "platform/WindowServer.h"
#include "platform/sim/InputWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using DodiRerClickReplay::Landing;
using platform::Point;
using platform::Rect;
using platform::SystemEvent;

// Both the pointer's place before a replay and the return point handed to post. It differs from
// the item's middle, so a pointer found here afterwards has really come back.
constexpr Point kRestore{700, 500};

class DodiRerClickReplayTest : public testsupport::WorldTest {
 protected:
  // The order matters: the input state is cleared before the app starts, and the bar is synced
  // after the launch so that the lookup finds the new item. A failed ASSERT here keeps the test
  // body from running, so tests can rely on the window and frame.
  void SetUp() override {
    WorldTest::SetUp();
    input().reset();
    app_ = driver.launchApp("Drawer", 1);
    sim::Desktop& desktop = driver.desktop();
    desktop.bar().sync(desktop);
    const sim::SimStatusItem* item = desktop.bar().item(driver.itemsOf(app_).front());
    ASSERT_NE(item, nullptr);
    itemWindow_ = item->windowNumber;
    const auto info = platform::WindowServer::window(itemWindow_);
    ASSERT_TRUE(info.has_value());
    itemFrame_ = info->bounds;
    // Comes last, so every test starts with the pointer at the point replay() passes as the one to
    // return to.
    driver.movePointer(kRestore);
  }
  void TearDown() override {
    // InputWorld is shared by the whole process, so faults set by one test would reach the next
    // without this reset.
    input().reset();
    WorldTest::TearDown();
  }

  static sim::InputWorld& input() { return sim::InputWorld::shared(); }
  // Rounded to whole points, because tests compare it for equality with the location of the
  // delivered events.
  Point itemPoint() const { return {std::round(itemFrame_.midX()), std::round(itemFrame_.midY())}; }

  // The replay runs off the main thread, as the manager runs it.
  Landing replay(Point at, bool rightClick = false, std::optional<std::int64_t> window = std::nullopt) {
    Landing landing;
    // The item's own window unless a test names another; passing a wrong number is how a misrouted
    // click is provoked.
    const std::int64_t expected = window.value_or(itemWindow_);
    std::thread worker([&] { landing = DodiRerClickReplay::post(at, kRestore, rightClick, expected); });
    // The worker writes landing by reference, so the join must come before the return reads it.
    worker.join();
    return landing;
  }

  // Button events of the program that reached the item's window.
  std::vector<SystemEvent> ownButtonsAtItem() const {
    std::vector<SystemEvent> found;
    for (const SystemEvent& event : driver.deliveredButtonEvents()) {
      // Both conditions are needed: the process check leaves out a user's click on the same item,
      // and the window check leaves out own events that went elsewhere. A complete replay
      // therefore gives exactly two entries, the down and then the up.
      if (event.sourceUnixProcessID == platform::ProcessInfo::processIdentifier() &&
          event.windowUnderPointer == itemWindow_) {
        found.push_back(event);
      }
    }
    return found;
  }

  // Runs `action` once, before the first native post of `type`.
  void onFirstPost(std::uint32_t type, std::function<void()> action) {
    // Shared rather than held by value, since std::function may copy the hook and the copies must
    // agree on whether the action has run.
    auto done = std::make_shared<bool>(false);
    driver.setBeforePostHook([type, action = std::move(action), done](std::uint32_t posted) {
      // The flag is set before the action is called, so an action that itself posts an event of
      // this type cannot start itself again.
      if (posted != type || *done) return;
      *done = true;
      action();
    });
  }

  // Every hide of the cursor must be matched by a show and no event tap may stay alive, also after
  // a replay that failed. It says nothing of where the pointer ended.
  void expectCleanedUp() {
    EXPECT_EQ(input().cursorHideLevel(), 0);
    EXPECT_EQ(input().liveTapCount(), 0u);
  }

  pid_t app_ = 0;
  // Tells the item's events from others, and is the window a replay is expected to hit by default.
  std::int64_t itemWindow_ = 0;
  Rect itemFrame_;
};

TEST_F(DodiRerClickReplayTest, ClicksTheItemOnceAndPutsThePointerBack) {
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "right" : "left");
    // The count of two buttons below is for one replay, so the second turn must not start with the
    // first turn's events.
    input().reset();
    driver.movePointer(kRestore);
    const Landing landing = replay(itemPoint(), right);

    EXPECT_TRUE(landing.didPost);
    EXPECT_TRUE(landing.clickAcknowledged);
    EXPECT_TRUE(landing.restoreAcknowledged);
    EXPECT_EQ(landing.failure, std::nullopt);
    EXPECT_EQ(landing.restoreTo, kRestore);
    EXPECT_EQ(landing.endedAt, kRestore);
    EXPECT_EQ(driver.desktop().pointer(), kRestore);
    EXPECT_GT(landing.waitedMs, 0);
    EXPECT_LT(landing.waitedMs, 400);
    // The excursion includes the wait for receipts, so it can equal the wait but not be shorter.
    EXPECT_GE(landing.excursionMs, landing.waitedMs);
    EXPECT_TRUE(input().setsCursorInBackground());
    expectCleanedUp();

    const auto buttons = ownButtonsAtItem();
    ASSERT_EQ(buttons.size(), 2u);
    // Down comes before up: types 1 and 2 for the left button, 3 and 4 for the right.
    EXPECT_EQ(buttons[0].type, right ? 3u : 1u);
    EXPECT_EQ(buttons[1].type, right ? 4u : 2u);
    EXPECT_EQ(buttons[0].location, itemPoint());
    // Down and up share one event number, which ties them together as a single click.
    EXPECT_EQ(buttons[0].mouseEventNumber, buttons[1].mouseEventNumber);
    for (const SystemEvent& event : buttons) {
      EXPECT_EQ(event.clickState, 1);
      EXPECT_TRUE(DodiRerClickReplay::ownsClick(event));
    }
  }
}

TEST_F(DodiRerClickReplayTest, AnItemUnderThePointerNeedsNoReturnMove) {
  driver.movePointer(itemPoint());
  Landing landing;
  // Calls post directly because replay() always returns to kRestore, while here the start and the
  // return point must both be the item.
  std::thread worker([&] { landing = DodiRerClickReplay::post(itemPoint(), itemPoint(), false, itemWindow_); });
  worker.join();
  EXPECT_TRUE(landing.clickAcknowledged);
  EXPECT_TRUE(landing.restoreAcknowledged);
  EXPECT_EQ(landing.failure, std::nullopt);
  EXPECT_EQ(landing.endedAt, itemPoint());
  EXPECT_EQ(input().counter(5), 0u);  // no move went into the stream
}

// The user clicks while the replay is on its way: the filter keeps the replayed click a
// single click, and the pointer ends where the user put it.
TEST_F(DodiRerClickReplayTest, ConcurrentUserClick) {
  struct Case {
    const char* name;
    bool atItem;
  };
  for (const Case& c : {Case{"on the item", true}, Case{"elsewhere", false}}) {
    SCOPED_TRACE(c.name);
    input().reset();
    driver.movePointer(kRestore);
    const Point user = c.atItem ? itemPoint() : Point{300, 400};
    // The user's click goes in just before the replay's button down, where it could raise the
    // replayed click's count to two.
    onFirstPost(1, [&] { driver.postClick(user); });
    const Landing landing = replay(itemPoint());

    EXPECT_TRUE(landing.clickAcknowledged);
    EXPECT_TRUE(landing.restoreAcknowledged);
    EXPECT_EQ(landing.failure, std::nullopt);
    // The user's position wins over kRestore: {300, 400} in the second case, the item's middle in
    // the first.
    EXPECT_EQ(landing.endedAt, user);
    const auto buttons = ownButtonsAtItem();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].clickState, 1);
    expectCleanedUp();
  }
}

TEST_F(DodiRerClickReplayTest, WithoutTheFilterAQuickUserClickMakesADoubleClick) {
  onFirstPost(1, [&] {
    // The tap goes off before the user's click is posted; in the other order the filter would
    // still be running when that click arrives.
    driver.disableEventTaps(platform::EventTapLocation::hid, true);
    driver.postClick(itemPoint());
  });
  const Landing landing = replay(itemPoint());
  EXPECT_TRUE(landing.didPost);
  // The click was posted, but a count of two means a double click, so it must not be reported as
  // the single click that was asked for.
  EXPECT_FALSE(landing.clickAcknowledged);
  EXPECT_EQ(landing.failure, "native replay click count was 2, expected 1");
}

TEST_F(DodiRerClickReplayTest, FilterSwitchedOffMidReplay) {
  // Unlike the test above there is no rival click, so the lost filter alone is enough to withhold
  // the click's acknowledgement. The return of the pointer is judged separately and still
  // succeeds.
  onFirstPost(1, [&] { driver.disableEventTaps(platform::EventTapLocation::hid); });
  const Landing landing = replay(itemPoint());
  EXPECT_TRUE(landing.didPost);
  EXPECT_FALSE(landing.clickAcknowledged);
  EXPECT_TRUE(landing.restoreAcknowledged);
  EXPECT_EQ(landing.failure, "native single-click filter interrupted");
  EXPECT_EQ(landing.endedAt, kRestore);
  expectCleanedUp();
}

TEST_F(DodiRerClickReplayTest, ReceiptTapSwitchedOffMidReplayFallsBackToTheRestorePoint) {
  onFirstPost(1, [&] { driver.disableEventTaps(platform::EventTapLocation::annotatedSession); });
  const Landing landing = replay(itemPoint());
  EXPECT_TRUE(landing.didPost);
  EXPECT_FALSE(landing.clickAcknowledged);
  // Without receipts neither half can be confirmed, yet endedAt must still give the true position,
  // which the pointer check below compares with the desktop.
  EXPECT_FALSE(landing.restoreAcknowledged);
  EXPECT_EQ(landing.failure, "incomplete replay receipts");
  EXPECT_EQ(landing.endedAt, kRestore);
  EXPECT_EQ(driver.desktop().pointer(), kRestore);
  EXPECT_EQ(ownButtonsAtItem().size(), 2u);  // the click itself still went through
  expectCleanedUp();
}

TEST_F(DodiRerClickReplayTest, ClickCountTwoWithAVisibleCursor) {
  driver.produceClickState(2);
  // Adds a second fault to the same replay, to show that the failure text joins both reasons with
  // a semicolon instead of keeping just the first.
  onFirstPost(1, [&] { driver.setCursorForcedVisible(true); });
  const Landing landing = replay(itemPoint());
  EXPECT_TRUE(landing.didPost);
  EXPECT_FALSE(landing.clickAcknowledged);
  EXPECT_TRUE(landing.restoreAcknowledged);
  EXPECT_EQ(landing.failure, "native replay click count was 2, expected 1; cursor became visible during replay");
  expectCleanedUp();
}

TEST_F(DodiRerClickReplayTest, RefusedButtonUpIsPostedFromThePreparedEvent) {
  // Refuses only the button up, after the down has gone through. Leaving it there would keep the
  // button pressed, so the up has to arrive another way.
  driver.refuseNativePost(2, platform::kIOReturnNotPermitted);
  const Landing landing = replay(itemPoint());
  EXPECT_TRUE(landing.didPost);
  EXPECT_TRUE(landing.clickAcknowledged);
  EXPECT_TRUE(landing.restoreAcknowledged);
  // The refusal is still reported although the click was acknowledged, so a failure text alone
  // does not mean that the click was lost.
  EXPECT_EQ(landing.failure, "native button submission failed (" + std::to_string(platform::kIOReturnNotPermitted) + ")");
  EXPECT_EQ(landing.endedAt, kRestore);
  const auto buttons = ownButtonsAtItem();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[1].sourceUserData, DodiRerClickReplay::kReplayMarker);
  EXPECT_EQ(buttons[1].mouseEventNumber, buttons[0].mouseEventNumber);  // renumbered to the native down
  expectCleanedUp();
}

TEST_F(DodiRerClickReplayTest, RefusedNativeReturnFallsBackToThePreparedRestoreEvent) {
  // Type 5 is the pointer move, so both button events pass and only the way back is refused.
  driver.refuseNativePost(5, platform::kIOReturnNotPermitted);
  const Landing landing = replay(itemPoint());
  EXPECT_TRUE(landing.clickAcknowledged);
  EXPECT_TRUE(landing.restoreAcknowledged);
  EXPECT_EQ(landing.failure, "native return unacknowledged (" + std::to_string(platform::kIOReturnNotPermitted) + ")");
  EXPECT_EQ(landing.endedAt, kRestore);
  expectCleanedUp();
}

TEST_F(DodiRerClickReplayTest, CorrectionBeyondSixteenBitsIsPostedAsTheRestoreEvent) {
  // An x of -40000 lies below -32768, the least a signed 16-bit number can hold, so the native way
  // back cannot express it.
  const Point far{-40000, 500};
  driver.movePointer(far);
  Landing landing;
  std::thread worker([&] { landing = DodiRerClickReplay::post(itemPoint(), far, false, itemWindow_); });
  worker.join();
  EXPECT_TRUE(landing.clickAcknowledged);
  EXPECT_TRUE(landing.restoreAcknowledged);
  EXPECT_EQ(landing.failure, "native correction out of range");
  EXPECT_EQ(landing.endedAt, far);
  expectCleanedUp();
}

// The manager starts a replay on a background queue; under virtual time that queue runs
// on the test thread, and the replay must still end.
TEST_F(DodiRerClickReplayTest, RunsFromTheBackgroundQueue) {
  // Stays empty until the queued block has run, so the ASSERT below also proves that the replay
  // ended.
  std::optional<Landing> landing;
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [&] {
    landing = DodiRerClickReplay::post(itemPoint(), kRestore, false, itemWindow_);
  });
  // Runs the queued block; it holds references to locals, so it has to finish before the test
  // returns.
  driver.runUntilIdle();
  ASSERT_TRUE(landing.has_value());
  EXPECT_TRUE(landing->clickAcknowledged);
  EXPECT_TRUE(landing->restoreAcknowledged);
  EXPECT_EQ(landing->failure, std::nullopt);
  EXPECT_EQ(driver.desktop().pointer(), kRestore);
}

TEST_F(DodiRerClickReplayTest, ClickRoutedToAnotherWindowIsReported) {
  // The event still goes to the item's real window; only the expectation is wrong, so the failure
  // names both numbers.
  const Landing landing = replay(itemPoint(), false, 4242);
  EXPECT_FALSE(landing.clickAcknowledged);
  EXPECT_EQ(landing.failure, "replay routed to window " + std::to_string(itemWindow_) + ", expected 4242");
}

// Each case stops the replay at a step before its first accepted post. The caller must then see
// didPost false, no button event at the item, an unmoved pointer and nothing left behind.
TEST_F(DodiRerClickReplayTest, FailuresBeforeAnythingIsPosted) {
  const std::string refused = std::to_string(platform::kIOReturnNotPermitted);
  struct Case {
    std::string failure;
    std::function<void(sim::InputFaults&, sim::Driver&)> arrange;
    Point at = {};
  };
  // The two coordinate cases lie just outside 16 bits or well beyond: 40000 is above 32767, and
  // -32769 is one below -32768. The last case refuses type 1, the button down, so unlike a refused
  // up nothing has been posted yet.
  const std::vector<Case> cases = {
      {"no SkyLight",
       [](auto&, sim::Driver& d) {
         sim::SkyLightKnobs missing;
         missing.missing = true;
         d.setSkyLight(missing);
       }},
      {"missing cursor symbols", [](sim::InputFaults& f, auto&) { f.cursorSymbolsMissing = true; }},
      {"background cursor property refused", [](sim::InputFaults& f, auto&) { f.connectionPropertyResult = -1; }},
      {"native pointer service unavailable", [](sim::InputFaults& f, auto&) { f.hidServiceMissing = true; }},
      {"native pointer service refused (" + refused + ")",
       [](sim::InputFaults& f, auto&) { f.hidOpenResult = platform::kIOReturnNotPermitted; }},
      {"native single-click filter unavailable",
       [](sim::InputFaults& f, auto&) { f.tapsRefused.insert(platform::EventTapLocation::hid); }},
      {"native single-click source unavailable",
       [](sim::InputFaults& f, auto&) { f.tapSourcesRefused.insert(platform::EventTapLocation::hid); }},
      {"receipt tap unavailable",
       [](sim::InputFaults& f, auto&) { f.tapsRefused.insert(platform::EventTapLocation::annotatedSession); }},
      {"receipt tap unavailable",
       [](sim::InputFaults& f, auto&) { f.tapSourcesRefused.insert(platform::EventTapLocation::annotatedSession); }},
      {"event source unavailable", [](sim::InputFaults& f, auto&) { f.eventSourceRefused = true; }},
      {"event allocation failed", [](sim::InputFaults& f, auto&) { f.eventAllocationFails = true; }},
      {"native click coordinate out of range", [](auto&, auto&) {}, Point{40000, 10}},
      {"native click coordinate out of range", [](auto&, auto&) {}, Point{100, -32769}},
      {"hide error 1001", [](sim::InputFaults& f, auto&) { f.hideCursorResult = 1001; }},
      {"cursor remained visible", [](sim::InputFaults& f, auto&) { f.cursorStaysVisible = true; }},
      {"native button submission failed (" + refused + ")",
       [](sim::InputFaults& f, auto&) { f.nativePostResults[1] = platform::kIOReturnNotPermitted; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    input().reset();
    // SkyLight is set through the driver, so the first case's missing library is put back here for
    // the cases after it.
    driver.setSkyLight({});
    driver.movePointer(kRestore);
    c.arrange(driver.inputFaults(), driver);
    // A default Point stands for the item's middle, so a case cannot ask for a click at {0, 0}.
    const Landing landing = replay(c.at == Point{} ? itemPoint() : c.at);
    EXPECT_EQ(landing.failure, c.failure);
    EXPECT_FALSE(landing.didPost);
    EXPECT_FALSE(landing.clickAcknowledged);
    EXPECT_FALSE(landing.restoreAcknowledged);
    EXPECT_EQ(landing.endedAt, kRestore);
    EXPECT_EQ(landing.restoreTo, kRestore);
    EXPECT_TRUE(ownButtonsAtItem().empty());
    input().faults() = {};
    expectCleanedUp();
  }
}

TEST_F(DodiRerClickReplayTest, UnreadablePointerFallsBackToTheCallersReading) {
  input().faults().pointerUnreadable = true;
  Landing landing;
  const Point caller{10, 20};
  // The x of 40000 ends the replay before it posts, leaving only the choice of return point to
  // look at. The pointer really stands at kRestore, so {10, 20} can only have come from the
  // argument.
  std::thread worker([&] { landing = DodiRerClickReplay::post(Point{40000, 0}, caller, false, itemWindow_); });
  worker.join();
  EXPECT_EQ(landing.restoreTo, caller);
  EXPECT_EQ(landing.endedAt, caller);
}

// The main thread keeps changing the desktop while replays walk their events on their own
// thread: the pointer moves, windows come and go in front of the item's, an app quits and
// the bar resyncs. The desktop's lock keeps the two apart (a ThreadSanitizer build of this
// test reports the race without it), and every replayed click still lands on the item.
TEST_F(DodiRerClickReplayTest, MainThreadChangesTheDesktopDuringReplays) {
  sim::Desktop& desktop = driver.desktop();
  // Grows over all rounds without a reset, since the hook compares it only with its own earlier
  // reading.
  std::atomic<int> changes{0};
  std::atomic<bool> done{false};
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    input().reset();
    // Before each of its posts the replay waits until the main thread has changed the
    // desktop twice more, so the changes fall inside every replay, between its events.
    driver.setBeforePostHook([&](std::uint32_t) {
      // Two more changes ensure one whole pass in between: if 5 is read while pass 6 is half done,
      // reaching 7 means that pass 7 ran from start to end during the wait.
      const int seen = changes.load();
      while (changes.load() < seen + 2) std::this_thread::yield();
    });
    done = false;
    Landing landing;
    std::thread worker([&] {
      landing = DodiRerClickReplay::post(itemPoint(), kRestore, false, itemWindow_);
      done = true;
    });
    // Must keep going until post has returned. The hook waits for this loop's changes, so stopping
    // earlier would leave the replay's thread spinning and the join waiting forever.
    for (int step = 0; !done; ++step) {
      driver.movePointer(Point{300.0 + step % 40, 400});
      sim::SimWindow window;
      window.number = desktop.nextWindowNumber();
      window.ownerPid = app_;
      window.layer = 200;
      window.bounds = Rect::make(300, 300, 60, 60);  // well away from the item
      {
        // Insertion and removal take the lock separately, so the replay's thread can get in
        // between and meet the extra window at the front of the list.
        const auto held = desktop.lock();
        desktop.windows().insert(desktop.windows().begin(), window);
      }
      {
        const auto held = desktop.lock();
        std::erase_if(desktop.windows(), [&](const sim::SimWindow& w) { return w.number == window.number; });
      }
      driver.quitApp(driver.launchApp("com.example.passing", "Passing"));
      ++changes;
      std::this_thread::yield();  // the lock favours no one: let the replay's thread in
    }
    worker.join();

    // The pointer's final place is not compared, because this loop moves it throughout the replay.
    EXPECT_TRUE(landing.didPost);
    EXPECT_TRUE(landing.clickAcknowledged);
    const auto buttons = ownButtonsAtItem();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].location, itemPoint());
    EXPECT_EQ(buttons[1].location, itemPoint());
    expectCleanedUp();
  }
}

// The x comes from the item's middle and the y from the band's, each rounded. No point is given
// when either rectangle is too small or the item's centre lies outside the band.
TEST(DodiRerClickReplayTarget, PicksTheItemsMiddleAtTheBandsMiddle) {
  const Rect band = Rect::make(0, 0, 1440, 24);
  struct Case {
    const char* name;
    Rect item;
    Rect band;
    std::optional<Point> expected;
  };
  // Worked through: an item at 1000 and 21 wide has its middle at 1010.5, which rounds to 1011. At
  // x -11 and 20 wide the centre is -1 and refused, while at x -10 it is 0, and the edge still
  // counts as inside.
  const Case cases[] = {
      {"plain item", Rect::make(1000, 2, 20, 20), band, Point{1010, 12}},
      {"half points round away from zero", Rect::make(1000, 0, 21, 20), band, Point{1011, 12}},
      {"the band's middle, not the item's", Rect::make(500, 0, 16, 10), band, Point{508, 12}},
      {"band too low", Rect::make(10, 0, 20, 20), Rect::make(0, 0, 1440, 0.5), std::nullopt},
      {"band too narrow", Rect::make(10, 0, 20, 20), Rect::make(0, 0, 0.5, 24), std::nullopt},
      {"item too narrow", Rect::make(10, 0, 3, 20), band, std::nullopt},
      {"item too low", Rect::make(10, 0, 20, 3.9), band, std::nullopt},
      {"centre 1 pt left of the band", Rect::make(-11, 0, 20, 20), band, std::nullopt},
      {"centre on the band's edge", Rect::make(-10, 0, 20, 20), band, Point{0, 12}},
      {"centre below the band", Rect::make(10, 20, 20, 20), band, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DodiRerClickReplay::target(c.item, c.band), c.expected);
  }
}

class DodiRerClickReplayQueries : public testsupport::WorldTest {};

TEST_F(DodiRerClickReplayQueries, PointerLocationIsInGlobalSpace) {
  driver.movePointer(Point{120, 30});
  EXPECT_EQ(DodiRerClickReplay::pointerLocation(), (Point{120, 30}));
  // With no display left there is no global space to place the pointer in, so the answer is empty
  // rather than a made-up point.
  driver.desktop().displays().clear();
  EXPECT_EQ(DodiRerClickReplay::pointerLocation(), std::nullopt);
}

// The windows pile up in one list: the first four must all fail together, so the final true can
// only be due to the fifth.
TEST_F(DodiRerClickReplayQueries, PanelIsOpenOnlyForRaisedWindowsBelowTheBar) {
  const pid_t app = driver.launchApp("com.example.drawer", "Drawer");
  auto add = [&](Rect bounds, int layer, pid_t owner) {
    sim::SimWindow window;
    window.number = driver.desktop().nextWindowNumber();
    window.ownerPid = owner;
    window.layer = layer;
    window.bounds = bounds;
    driver.desktop().windows().push_back(window);
  };
  add(Rect::make(100, 24, 300, 400), 0, app);     // a normal window
  add(Rect::make(100, 0, 300, 24), 101, app);     // reaches the bar's bottom, not below
  add(Rect::make(100, 24, 300, 0.5), 101, app);   // too thin
  add(Rect::make(100, 24, 300, 200), 101, 4242);  // someone else's
  EXPECT_FALSE(DodiRerClickReplay::panelIsOpen(app, 24));
  // Its bottom is at 24.5, the same as the thin window's above, but it is 24.5 high instead of
  // 0.5. Reaching half a point below the bar is enough, and starting at the bar's top does not
  // rule it out.
  add(Rect::make(100, 0, 300, 24.5), 101, app);
  EXPECT_TRUE(DodiRerClickReplay::panelIsOpen(app, 24));
}

}  // namespace
