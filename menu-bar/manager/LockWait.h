#pragma once

#include "platform/NotificationCenter.h"
#include "platform/WeakRef.h"

#include <functional>
#include <string>
#include <vector>

// Keeping the hide across screen lock and sleep (macOS 27 only): cover work is held while the
// lock screen is up and the cover is re-planned once after the unlock; an armed hide that a
// locked screen or a refusal left off comes back after an unlock or a wake. Made and owned by
// the manager, which passes in what it needs of the hide and the cover; main thread only.
class LockWait {
 public:
  // What the wait needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> tornDown;
    std::function<bool()> collapsed;
    std::function<bool()> hideArmed;
    // A refusal left the armed hide off.
    std::function<bool()> unhiddenByRefusal;
    std::function<bool()> coverShown;
    // The re-plan of a shown cover after the hold; its fallback retries start afresh.
    std::function<void()> forgetTightFallbackRetries;
    std::function<void(const char* file, int line)> replanCoverIfShown;
    // Brings the armed hide back as at launch.
    std::function<void()> restoreHide;
  };

  explicit LockWait(Needs needs);
  ~LockWait();
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;

  // Listens for the unlock notice; the listening lasts the life of the wait.
  void watchUnlocks();
  // Whether cover work named `tag` is held because the screen is locked.
  [[nodiscard]] bool coverWorkWaitsWhileLocked(const std::string& tag);
  // Re-plans the shown cover once the unlock settled, when work was held.
  void replanAfterUnlock();
  // Brings back an armed hide a locked screen or a refusal left off, once the screen settled.
  void rehideAfterLockOrSleep(const std::string& reason);

  // A launch's hide met a locked screen and waits for the unlock.
  [[nodiscard]] bool hideWaitsForUnlock() const { return hideWaitsForUnlock_; }
  void holdHideForUnlock() { hideWaitsForUnlock_ = true; }
  [[nodiscard]] bool coverWaitsForUnlock() const { return coverWaitsForUnlock_; }
  [[nodiscard]] const std::vector<platform::NotificationCenter::Token>& unlockObservers() const {
    return unlockObservers_;
  }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  bool hideWaitsForUnlock_ = false;
  bool coverWaitsForUnlock_ = false;
  std::vector<platform::NotificationCenter::Token> unlockObservers_;  // distributed centre
  platform::Lifetime lifetime_;
};
