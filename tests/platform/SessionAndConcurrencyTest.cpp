#include "platform/BackgroundQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Session.h"
#include "platform/Workspace.h"
#include "platform/sim/SessionWorld.h"
#include "tests/support/TestWorld.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

class SessionAndConcurrencyTest : public testsupport::WorldTest {
 protected:
  void TearDown() override {
    sim::SessionWorld::shared().reset();
    WorldTest::TearDown();
  }
};

TEST_F(SessionAndConcurrencyTest, TheSessionDictionaryCarriesTheLockEntryOnlyWhileLocked) {
  const auto locked = [] {
    const auto session = platform::Session::currentDictionary();
    if (!session) return std::optional<platform::Value>();
    const auto entry = session->find(platform::Session::kScreenIsLockedKey);
    return entry == session->end() ? std::optional<platform::Value>() : std::optional(entry->second);
  };
  EXPECT_FALSE(locked().has_value());
  driver.setScreenLocked(true);
  EXPECT_EQ(locked(), platform::Value(true));
  driver.setScreenLocked(false);
  EXPECT_FALSE(locked().has_value());
  EXPECT_EQ(driver.happenings().back(), "screen unlocked");

  sim::SessionWorld::shared().setDictionaryForTesting(std::nullopt);
  EXPECT_FALSE(platform::Session::currentDictionary().has_value());
}

TEST_F(SessionAndConcurrencyTest, UnlockingTellsEveryProcessOnceAndOnlyFromLocked) {
  int unlocks = 0;
  platform::DistributedCenter::shared().addObserver(platform::Workspace::kScreenIsUnlockedNotification,
                                                    [&](const platform::Notification&) { ++unlocks; });
  driver.setScreenLocked(false);  // it was not locked
  driver.runUntilIdle();
  EXPECT_EQ(unlocks, 0);
  driver.setScreenLocked(true);
  driver.runUntilIdle();
  EXPECT_EQ(unlocks, 0);
  driver.setScreenLocked(false);
  driver.runUntilIdle();
  EXPECT_EQ(unlocks, 1);
}

TEST_F(SessionAndConcurrencyTest, ForEachVisitsEveryIndexOnceInOrderUnderVirtualTime) {
  std::vector<std::size_t> order;
  const auto caller = std::this_thread::get_id();
  bool sameThread = true;
  platform::BackgroundQueue::concurrentForEach(5, [&](std::size_t i) {
    order.push_back(i);
    sameThread = sameThread && std::this_thread::get_id() == caller;
  });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(sameThread);
  platform::BackgroundQueue::concurrentForEach(0, [&](std::size_t) { order.clear(); });
  EXPECT_EQ(order.size(), 5u);
}

TEST_F(SessionAndConcurrencyTest, ForEachRunsIterationsAtOnceOnRealThreadsAndReturnsWhenAllEnded) {
  platform::RunLoop::main().useRealTime();
  constexpr std::size_t kCount = 100;  // more than the thread bound
  std::mutex mutex;
  std::multiset<std::size_t> seen;
  std::set<std::thread::id> threads;
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  platform::BackgroundQueue::concurrentForEach(kCount, [&](std::size_t i) {
    const int now = ++running;
    for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --running;
    std::lock_guard guard(mutex);
    seen.insert(i);
    threads.insert(std::this_thread::get_id());
  });
  platform::RunLoop::main().useVirtualTime();
  EXPECT_EQ(running.load(), 0);
  ASSERT_EQ(seen.size(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(seen.count(i), 1u) << i;
  EXPECT_GT(threads.size(), 1u);
  EXPECT_GT(mostAtOnce.load(), 1);
}

}  // namespace
