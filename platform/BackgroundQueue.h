#pragma once

#include <cstddef>
#include <functional>

namespace platform {

enum class QualityOfService { background, utility, userInitiated, userInteractive };

// Work off the main thread. In the executable a small thread pool runs it; under virtual
// time it runs on the test thread when the main loop drains, so results are deterministic.
// Results go back with MainQueue::async.
namespace BackgroundQueue {
void async(QualityOfService qos, std::function<void()> task);
// Runs `body(i)` for every i below `count`, several at once, and returns when every one has
// ended. Meant for work that mostly waits (messages to other processes): iterations run on
// threads apart from the tasks' pool, and on the caller's. Under virtual time they run one
// after another on the calling thread, so results stay deterministic. Any thread; `body` must
// be safe to run on several threads at once.
void concurrentForEach(std::size_t count, const std::function<void(std::size_t)>& body);
// Blocks until every task posted so far has finished (executable shutdown, tests).
void waitForIdleForTesting();
}  // namespace BackgroundQueue

}  // namespace platform
