#include "app/AXTrustRefresh.h"

#include "app/DodiRerDiag.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

#include <optional>

namespace AXTrustRefresh {
namespace {

constexpr platform::TimeInterval kGuard = 10.0;
constexpr platform::TimeInterval kFirstRepost = 1.0;
constexpr platform::TimeInterval kSecondRepost = 4.0;

struct State {
  std::optional<platform::DistributedCenter::Token> observer;
  platform::Date lastBurst = platform::kDistantPast;
};

State& state() {
  static State shared;
  return shared;
}

void repost() { platform::DistributedCenter::shared().post(platform::Notification{notice, {}, {}}, true); }

}  // namespace

void start() {
  platform::assertMainThread("AXTrustRefresh::start");
  if (state().observer) return;
  state().observer = platform::DistributedCenter::shared().addObserver(
      notice, [](const platform::Notification&) { platform::MainQueue::async([] { heard(); }); });
}

void heard() {
  const platform::Date now = platform::Clock::now();
  // Our own re-posts come back within the guard and must not start another burst.
  if (!(now - state().lastBurst > kGuard)) return;
  state().lastBurst = now;
  DodiRerDiag::line(
      "AXTRUST change notice heard - posting it again at 1 s and 4 s so this process reads the saved answer");
  platform::MainQueue::asyncAfter(kFirstRepost, repost);
  platform::MainQueue::asyncAfter(kSecondRepost, repost);
}

platform::Date lastBurstForTesting() { return state().lastBurst; }

void resetForTesting() {
  if (state().observer) platform::DistributedCenter::shared().removeObserver(*state().observer);
  state() = State{};
}

}  // namespace AXTrustRefresh
