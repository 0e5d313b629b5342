#pragma once

#include "platform/RunLoop.h"
#include "platform/Time.h"

#include <mutex>
#include <optional>

namespace sim {

// The console's clock for runs whose pictures are compared with another run's. The date starts
// at a chosen moment and moves only while the script waits, by exactly the time waited, so
// every picture taken between two waits sees the same date in every run however long the
// commands took. Uptime, and so timers and the waits themselves, stay real.
class ScriptClock final : public platform::TimeSource {
 public:
  explicit ScriptClock(platform::Date start) : start_(start) {}

  platform::Date now() const override;
  platform::TimeInterval uptime() const override { return real_.uptime(); }
  bool isVirtual() const override { return false; }

  // A script's wait of `seconds`: the date runs on with real time, but by no more than that,
  // until `endWait` moves it by exactly that.
  void beginWait(platform::TimeInterval seconds);
  void endWait();

 private:
  platform::RealTimeSource real_;
  const platform::Date start_;
  mutable std::mutex mutex_;
  platform::TimeInterval waited_ = 0;
  platform::TimeInterval waitLength_ = 0;
  std::optional<platform::TimeInterval> waitStartedAt_;  // uptime
};

}  // namespace sim
