/*
 * Pins down the order and timing of main-queue tasks, timers and background work under virtual
 * time. Posting only queues work; it runs when the driver drains the loop or advances the clock,
 * so a test can look at the state in between. Draining leaves tasks with a later deadline waiting,
 * while advancing carries the clock through the deadlines on its way.
 */
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "tests/support/TestWorld.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class RunLoopTest : public testsupport::WorldTest {};

TEST_F(RunLoopTest, PostedTaskNeverRunsSynchronouslyAndEqualDelaysKeepPostingOrder) {
  std::vector<std::string> order;
  MainQueue::asyncAfter(1.0, [&] { order.push_back("late"); });
  MainQueue::async([&] { order.push_back("a"); });
  MainQueue::async([&] { order.push_back("b"); });
  EXPECT_TRUE(order.empty());
  driver.runUntilIdle();
  // "late" was posted first but is still waiting: draining does not move the clock to its
  // deadline.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  driver.advance(1.0);
  EXPECT_EQ(order.back(), "late");
}

TEST_F(RunLoopTest, DelayedTaskRunsAtItsDeadlineNotBefore) {
  bool ran = false;
  MainQueue::asyncAfter(0.75, [&] { ran = true; });
  driver.advance(0.74);
  EXPECT_FALSE(ran);
  // 0.74 + 0.01 reaches 0.75, and a task is due at its deadline, not only after it.
  driver.advance(0.01);
  EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, CancelledWorkItemDoesNotRun) {
  bool ran = false;
  auto item = MainQueue::asyncAfter(1.0, [&] { ran = true; });
  item->cancel();
  driver.advance(2.0);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(item->isCancelled());
}

// A task's capture that posts when it is destroyed, as an object whose last owner is a queued
// task may (a connection handing its closing to a worker).
class PostsWhenDropped {
 public:
  explicit PostsWhenDropped(std::shared_ptr<int> posted) : posted_(std::move(posted)) {}
  PostsWhenDropped(const PostsWhenDropped&) = delete;
  PostsWhenDropped& operator=(const PostsWhenDropped&) = delete;
  ~PostsWhenDropped() {
    // Captures a copy of the pointer, not `this`, because the object is gone by the time the task
    // runs.
    MainQueue::async([posted = posted_] { ++*posted; });
  }

 private:
  std::shared_ptr<int> posted_;
};

TEST_F(RunLoopTest, ATaskDroppedUnrunMayPostFromItsCapture) {
  auto posted = std::make_shared<int>(0);
  // The closure is the sole owner of the PostsWhenDropped, so destroying the closure unrun
  // triggers the post.
  auto item = MainQueue::asyncAfter(1.0, [capture = std::make_shared<PostsWhenDropped>(posted)] {});
  item->cancel();
  driver.runUntilIdle();
  // `item` is still held here, so the cancelled task's closure is destroyed without waiting for
  // the last handle to go.
  EXPECT_EQ(*posted, 1);

  MainQueue::asyncAfter(1.0, [capture = std::make_shared<PostsWhenDropped>(posted)] {});
  RunLoop& loop = RunLoop::main();
  // Passing the loop's own times leaves the clock where it was. The forgotten task posts while the
  // queue is being reset, and that new task has to survive the reset to bring the count to 2.
  loop.useVirtualTime(loop.now(), loop.uptime());  // forgets the queue, as a new test's world does
  driver.runUntilIdle();
  EXPECT_EQ(*posted, 2);
}

TEST_F(RunLoopTest, ClockFollowsVirtualTime) {
  const Date start = Clock::now();
  const TimeInterval up = Clock::uptime();
  driver.advance(600);
  EXPECT_DOUBLE_EQ(Clock::now() - start, 600);
  EXPECT_DOUBLE_EQ(Clock::uptime() - up, 600);
}

TEST_F(RunLoopTest, RepeatingPollThroughTenMinutesIsFast) {
  int fires = 0;
  auto timer = Timer::scheduled(3.0, true, [&](Timer&) { ++fires; });
  const auto began = std::chrono::steady_clock::now();
  driver.advance(600);
  const auto spent = std::chrono::steady_clock::now() - began;
  // 600 / 3 = 200, which includes the fire due exactly at the end.
  EXPECT_EQ(fires, 200);
  // Measured on the real clock, to catch a loop that steps through virtual time too finely or
  // really sleeps.
  EXPECT_LT(spent, std::chrono::milliseconds(100));
  timer->invalidate();
  driver.advance(30);
  EXPECT_EQ(fires, 200);
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndRepeatingTimerCanStopItself) {
  int once = 0;
  int repeated = 0;
  auto oneShot = Timer::scheduled(1.0, false, [&](Timer&) { ++once; });
  auto stopper = Timer::scheduled(1.0, true, [&](Timer& timer) {
    // The timer is invalidated from inside its own callback; the advance covers ten intervals, but
    // the third fire is the last.
    if (++repeated == 3) timer.invalidate();
  });
  driver.advance(10);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(oneShot->isValid());
  EXPECT_EQ(repeated, 3);
}

TEST_F(RunLoopTest, DefaultModeTimerWaitsWhileTheLoopTracksAMenu) {
  int defaultFires = 0;
  int commonFires = 0;
  auto plain = Timer::scheduled(1.0, true, RunLoopMode::defaultMode, [&](Timer&) { ++defaultFires; });
  auto common = Timer::scheduled(1.0, true, RunLoopMode::common, [&](Timer&) { ++commonFires; });
  // A menu tracks for 5 s: the loop runs in event-tracking mode meanwhile.
  MainQueue::async([] {
    // Runs the loop again from within one of its own tasks, so the outer drain is held up until
    // the nested run returns.
    RunLoop& loop = RunLoop::main();
    loop.runUntil(loop.uptime() + 5.0, RunLoopMode::eventTracking);
  });
  driver.advance(5.5);
  // Fires at 1, 2, 3, 4 and 5; the next is due at 6, past the 5.5 advanced.
  EXPECT_EQ(commonFires, 5);
  // The fires missed during tracking are merged into one instead of being made up one by one.
  EXPECT_EQ(defaultFires, 1);  // only the overdue fire, once tracking ended
}

TEST_F(RunLoopTest, BackgroundWorkRunsWhenTheLoopDrainsAndReportsBackOnTheMainQueue) {
  std::vector<std::string> order;
  BackgroundQueue::async(QualityOfService::utility, [&] {
    order.push_back("background");
    sleepFor(2.0);  // a blocking wait moves virtual time instead of sleeping
    MainQueue::async([&] { order.push_back("result"); });
  });
  order.push_back("posted");
  const TimeInterval before = Clock::uptime();
  driver.runUntilIdle();
  // "posted" comes first because queuing background work does not start it, even though the test
  // body runs on afterwards.
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "background", "result"}));
  EXPECT_DOUBLE_EQ(Clock::uptime() - before, 2.0);
}

}  // namespace
