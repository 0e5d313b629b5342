#include "platform/Clock.h"

#include "platform/RunLoop.h"

#include <chrono>
#include <thread>

namespace platform {

Date Clock::now() { return RunLoop::main().now(); }

TimeInterval Clock::uptime() { return RunLoop::main().uptime(); }

void sleepFor(TimeInterval seconds) {
  if (seconds <= 0) return;
  RunLoop& loop = RunLoop::main();
  if (loop.isVirtual()) {
    loop.moveVirtualClock(seconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace platform
