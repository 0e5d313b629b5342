#pragma once

#include <functional>

namespace platform {

enum class QualityOfService { background, utility, userInitiated, userInteractive };

// Work off the main thread. In the executable a small thread pool runs it; under virtual
// time it runs on the test thread when the main loop drains, so results are deterministic.
// Results go back with MainQueue::async.
namespace BackgroundQueue {
void async(QualityOfService qos, std::function<void()> task);
// Blocks until every task posted so far has finished (executable shutdown, tests).
void waitForIdleForTesting();
}  // namespace BackgroundQueue

}  // namespace platform
