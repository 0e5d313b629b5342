// Keeping the hide across screen lock and sleep (macOS 27 only): cover work is held while the
// lock screen is up and the cover is re-planned once after the unlock; an armed hide that a
// locked screen or a refusal left off comes back after an unlock or a wake.

#include "menu-bar/manager/LockWait.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"

#include <utility>

namespace {
// Lets the unlock or wake settle before the bar is planned again.
constexpr platform::TimeInterval kAfterUnlockDelay = 1.5;

// A callback that runs `body` on the wait while it lives.
template <class Body>
auto weakly(LockWait& wait, Body body) {
  return [weak = platform::WeakRef<LockWait>(&wait), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}
}  // namespace

LockWait::LockWait(Needs needs) : needs_(std::move(needs)) {}

LockWait::~LockWait() = default;

void LockWait::watchUnlocks() {
  unlockObservers_.push_back(platform::DistributedCenter::shared().addObserver(
      platform::Workspace::kScreenIsUnlockedNotification,
      weakly(*this, [](LockWait& self, const platform::Notification&) {
        self.rehideAfterLockOrSleep("unlock");
        self.replanAfterUnlock();
      })));
}

bool LockWait::coverWorkWaitsWhileLocked(const std::string& tag) {
  if (!needs_.mac27() || !DodiRerBarGeometry::screenIsLocked()) return false;
  // One line per locked period: the first piece of work held names it.
  if (!coverWaitsForUnlock_) DodiRerDiag::line("HOLD " + tag + " waits - the screen is locked");
  coverWaitsForUnlock_ = true;
  return true;
}

void LockWait::replanAfterUnlock() {
  if (!coverWaitsForUnlock_) return;
  platform::MainQueue::asyncAfter(kAfterUnlockDelay, weakly(*this, [](LockWait& self) {
                                    if (self.needs_.tornDown()) return;
                                    // Locked again: the next unlock notice tries once more.
                                    if (!self.coverWaitsForUnlock_ || DodiRerBarGeometry::screenIsLocked()) return;
                                    self.coverWaitsForUnlock_ = false;
                                    if (!self.needs_.mac27() || !self.needs_.collapsed() || !self.needs_.coverShown()) {
                                      return;
                                    }
                                    DodiRerDiag::line("REPLAN after unlock - held while the screen was locked");
                                    self.needs_.forgetTightFallbackRetries();
                                    self.needs_.replanCoverIfShown(__FILE__, __LINE__);
                                  }));
}

void LockWait::rehideAfterLockOrSleep(const std::string& reason) {
  if (!needs_.mac27()) return;
  if (!needs_.hideArmed() || needs_.collapsed() || !(hideWaitsForUnlock_ || needs_.unhiddenByRefusal())) return;
  platform::MainQueue::asyncAfter(kAfterUnlockDelay, weakly(*this, [reason](LockWait& self) {
                                    if (self.needs_.tornDown()) return;
                                    if (!self.needs_.hideArmed() || self.needs_.collapsed() ||
                                        DodiRerBarGeometry::screenIsLocked()) {
                                      return;
                                    }
                                    DodiRerDiag::line("REHIDE after " + reason);
                                    self.hideWaitsForUnlock_ = false;
                                    self.needs_.restoreHide();
                                  }));
}
