/*
 * Drives the simulated input stream through event taps and checks order, holding and click
 * counting. Hardware events go in through press, pass the taps, and end up in the pointer position
 * and the delivered list that the tests read. An active tap holds the stream until the thread's
 * run loop turns and its callback runs, so its source must be on the loop before delivery can be
 * expected. The input world is shared by the whole process, which is why it is reset around each
 * test.
 */
#include "platform/SystemEvents.h"

#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/sim/InputWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::EventTap;
using platform::EventTapLocation;
using platform::Point;
using platform::SystemEvent;

// Filled in by the callbacks through a raw userInfo pointer, so a Seen has to outlive its tap; the
// tests declare it first.
struct Seen {
  std::vector<std::uint32_t> types;
  std::vector<std::int64_t> userData;
};

// Leaves 99 in the event as a trace that later taps and the delivered list can show. It writes to
// the event on each call, so the system's disabled notice must come with an event too.
SystemEvent* marking(platform::EventTapProxy, std::uint32_t type, SystemEvent* event, void* userInfo) {
  static_cast<Seen*>(userInfo)->types.push_back(type);
  event->sourceUserData = 99;
  return event;
}

SystemEvent* listening(platform::EventTapProxy, std::uint32_t type, SystemEvent* event, void* userInfo) {
  static_cast<Seen*>(userInfo)->types.push_back(type);
  static_cast<Seen*>(userInfo)->userData.push_back(event->sourceUserData);
  return event;
}

class EventTapTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    sim::InputWorld::shared().reset();
    // Taps that hear every event hear keys too, which takes Input Monitoring.
    sim::InputWorld::shared().keyboard().inputMonitoring = platform::InputMonitoring::Access::granted;
  }
  void TearDown() override {
    sim::InputWorld::shared().reset();
    WorldTest::TearDown();
  }
  static void press(std::uint32_t type, Point at) {
    SystemEvent event;
    event.type = type;
    event.location = at;
    sim::InputWorld::shared().submit(event, sim::EventOrigin::hardware);
  }
};

TEST_F(EventTapTest, AnActiveTapHoldsTheStreamUntilItsLoopTurns) {
  Seen active;
  Seen listener;
  const auto loop = platform::ThreadRunLoop::current();
  auto head = EventTap::create(EventTapLocation::hid, platform::EventTapPlacement::headInsert,
                               platform::EventTapOptions::defaultTap, platform::eventMask(platform::EventType::leftMouseDown),
                               marking, &active);
  // The mask with all bits set hears every type, and listenOnly reports without holding the
  // stream. This tap sits at a later location than the active one, so it sees an event after
  // marking has changed it.
  auto tail = EventTap::create(EventTapLocation::annotatedSession, platform::EventTapPlacement::tailAppend,
                               platform::EventTapOptions::listenOnly, ~platform::EventMask{0}, listening, &listener);
  ASSERT_TRUE(head && tail);
  const auto headSource = head->createRunLoopSource();
  const auto tailSource = tail->createRunLoopSource();
  loop->addSource(*headSource, platform::RunLoopMode::defaultMode);
  loop->addSource(*tailSource, platform::RunLoopMode::defaultMode);

  press(1, {10, 10});
  press(5, {20, 20});  // queues behind the held button-down
  EXPECT_TRUE(active.types.empty());
  EXPECT_EQ(driver.desktop().pointer(), (Point{0, 0}));

  const double before = platform::RunLoop::main().uptime();
  loop->runFor(0.001, platform::RunLoopMode::defaultMode);
  EXPECT_NEAR(platform::RunLoop::main().uptime() - before, 0.001, 1e-9);
  EXPECT_EQ(active.types, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(listener.types, (std::vector<std::uint32_t>{1, 5}));
  // The button-down passed marking first and carries 99. Type 5 isn't in the active tap's mask, so
  // it reached the listener with 0 after waiting its turn.
  EXPECT_EQ(listener.userData, (std::vector<std::int64_t>{99, 0}));
  EXPECT_EQ(driver.desktop().pointer(), (Point{20, 20}));
  // One entry for two events: the button-down is listed, while type 5 shows up in the pointer
  // position alone.
  ASSERT_EQ(sim::InputWorld::shared().delivered().size(), 1u);
  EXPECT_EQ(sim::InputWorld::shared().delivered()[0].sourceUserData, 99);

  // Switched off by the system: the callback hears why, and the stream no longer waits.
  sim::InputWorld::shared().disableTaps(EventTapLocation::hid, platform::kEventTapDisabledByTimeout);
  EXPECT_FALSE(head->isEnabled());
  // No loop turn is needed any more: the pointer moves at once. This press never reaches
  // active.types, which gains just the notice of the switch-off.
  press(1, {30, 30});
  EXPECT_EQ(driver.desktop().pointer(), (Point{30, 30}));
  loop->runFor(0.001, platform::RunLoopMode::defaultMode);
  EXPECT_EQ(active.types, (std::vector<std::uint32_t>{1, platform::kEventTapDisabledByTimeout}));

  head.reset();
  tail.reset();
  EXPECT_EQ(sim::InputWorld::shared().liveTapCount(), 0u);
}

// A tap put at the head while an event waits at the old head: the held event meets the
// old head once and skips the newcomer, which it has already passed.
TEST_F(EventTapTest, AHeadTapAddedWhileAnEventWaitsAtTheHeadIsNotMetTwice) {
  Seen first;
  Seen second;
  const auto loop = platform::ThreadRunLoop::current();
  const auto mask = platform::eventMask(platform::EventType::leftMouseDown);
  auto old = EventTap::create(EventTapLocation::hid, platform::EventTapPlacement::headInsert,
                              platform::EventTapOptions::defaultTap, mask, marking, &first);
  ASSERT_TRUE(old);
  const auto oldSource = old->createRunLoopSource();
  loop->addSource(*oldSource, platform::RunLoopMode::defaultMode);

  press(1, {10, 10});  // held at the old head
  auto newer = EventTap::create(EventTapLocation::hid, platform::EventTapPlacement::headInsert,
                                platform::EventTapOptions::defaultTap, mask, marking, &second);
  ASSERT_TRUE(newer);
  const auto newerSource = newer->createRunLoopSource();
  loop->addSource(*newerSource, platform::RunLoopMode::defaultMode);
  for (int turn = 0; turn < 3; ++turn) loop->runFor(0.001, platform::RunLoopMode::defaultMode);

  EXPECT_EQ(first.types, (std::vector<std::uint32_t>{1}));
  EXPECT_TRUE(second.types.empty());
  EXPECT_EQ(sim::InputWorld::shared().delivered().size(), 1u);
}

TEST_F(EventTapTest, ClickStateFollowsDoubleClickTiming) {
  struct Case {
    const char* name;
    double gap;
    Point second;
    std::int64_t expected;
  };
  // The interval itself still counts as a double click; 0.01 beyond it starts afresh, as does a
  // second press 10 units away however quick it is.
  const Case cases[] = {
      {"quick, same spot", 0.3, {100, 100}, 2},
      {"at the interval", sim::InputWorld::kDoubleClickInterval, {100, 100}, 2},
      {"too slow", sim::InputWorld::kDoubleClickInterval + 0.01, {100, 100}, 1},
      {"too far", 0.1, {110, 100}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::InputWorld::shared().reset();
    driver.advance(5);
    press(1, {100, 100});
    press(2, {100, 100});
    driver.advance(c.gap);
    press(1, c.second);
    press(2, c.second);
    const auto delivered = sim::InputWorld::shared().delivered();
    // The order is down, up, down, up, so 0 and 2 are the presses and 3 is the second release,
    // which must carry the click state and number of its press.
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered[0].clickState, 1);
    EXPECT_EQ(delivered[2].clickState, c.expected);
    EXPECT_EQ(delivered[3].clickState, c.expected);
    EXPECT_EQ(delivered[2].mouseEventNumber, delivered[3].mouseEventNumber);
    EXPECT_NE(delivered[0].mouseEventNumber, delivered[2].mouseEventNumber);
    // Two presses since the reset, so the reset has to clear the counters as well; otherwise the
    // second case would read 4.
    EXPECT_EQ(platform::EventSource::counterForEventType(platform::EventSourceStateID::hidSystemState, 1), 2u);
  }
}

}  // namespace
