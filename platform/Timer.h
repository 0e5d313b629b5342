#pragma once

#include "platform/RunLoopMode.h"
#include "platform/Time.h"

#include <functional>
#include <memory>

namespace platform {

// A one-shot or repeating timer on the main run loop. A repeating timer fires on its
// schedule (start + n * interval); fires missed while the loop was busy are skipped.
// The run loop keeps a scheduled timer alive until it is invalidated or a one-shot fires.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;

  static std::shared_ptr<Timer> scheduled(TimeInterval interval, bool repeats, RunLoopMode mode, Callback callback);
  static std::shared_ptr<Timer> scheduled(TimeInterval interval, bool repeats, Callback callback) {
    return scheduled(interval, repeats, RunLoopMode::defaultMode, std::move(callback));
  }

  Timer(TimeInterval interval, bool repeats, RunLoopMode mode, Callback callback);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void invalidate();
  bool isValid() const { return valid_; }
  // Fires now, out of schedule; a one-shot timer is then invalid.
  void fire();
  TimeInterval interval() const { return interval_; }
  // Moves the next fire to `delay` seconds from now; a repeating timer keeps its interval after.
  void setNextFireAfter(TimeInterval delay);
  // How late the system may fire the timer to save power; recorded, the simulation fires on time.
  void setTolerance(TimeInterval tolerance) { tolerance_ = tolerance; }
  TimeInterval tolerance() const { return tolerance_; }
  // Seconds of main-loop uptime at which the timer fires next.
  TimeInterval nextFireUptime() const { return nextDue_; }

 private:
  void arm(TimeInterval delay);
  void onDue();

  TimeInterval interval_;
  bool repeats_;
  RunLoopMode mode_;
  Callback callback_;
  bool valid_ = true;
  TimeInterval tolerance_ = 0;
  TimeInterval nextDue_ = 0;
  unsigned long long pending_ = 0;
  std::shared_ptr<Timer> selfWhileScheduled_;
};

// Invalidates the timer held in `timer`, if any, and lets go of it.
inline void dropTimer(std::shared_ptr<Timer>& timer) {
  if (timer) timer->invalidate();
  timer.reset();
}

}  // namespace platform
