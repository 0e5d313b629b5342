/*
 * Adds up the script's date from its start, the finished waits and the wait in progress, under one
 * mutex.
 */
#include "platform/sim/ScriptClock.h"

#include <algorithm>

namespace sim {

platform::Date ScriptClock::now() const {
  std::lock_guard lock(mutex_);
  const platform::TimeInterval running =
      waitStartedAt_ ? std::clamp(real_.uptime() - *waitStartedAt_, 0.0, waitLength_) : 0.0;
  return start_ + waited_ + running;
}

void ScriptClock::beginWait(platform::TimeInterval seconds) {
  std::lock_guard lock(mutex_);
  waitLength_ = std::max(seconds, 0.0);
  waitStartedAt_ = real_.uptime();
}

void ScriptClock::endWait() {
  std::lock_guard lock(mutex_);
  if (!waitStartedAt_) return;
  // Adds the full length: a wait of 2 ended after 1.5 still adds 2.
  waited_ += waitLength_;
  waitStartedAt_.reset();
}

}  // namespace sim
