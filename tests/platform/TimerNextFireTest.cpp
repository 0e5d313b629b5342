#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TimerNextFireTest : public testsupport::WorldTest {};

// A moved first fire keeps the interval afterwards; the tolerance is only recorded.
TEST_F(TimerNextFireTest, RepeatingTimerFiresAtTheSetDateThenOnItsInterval) {
  std::vector<double> fires;
  const double start = platform::RunLoop::main().uptime();
  auto timer = platform::Timer::scheduled(300, true, platform::RunLoopMode::common, [&](platform::Timer&) {
    fires.push_back(platform::RunLoop::main().uptime() - start);
  });
  timer->setTolerance(20);
  timer->setNextFireAfter(100);
  EXPECT_EQ(timer->tolerance(), 20);
  EXPECT_DOUBLE_EQ(timer->nextFireUptime() - start, 100);
  driver.advance(750);
  EXPECT_EQ(fires, (std::vector<double>{100, 400, 700}));
  timer->invalidate();
  timer->setNextFireAfter(0);
  driver.advance(600);
  EXPECT_EQ(fires.size(), 3u) << "an invalidated timer stays stopped";
}

}  // namespace
