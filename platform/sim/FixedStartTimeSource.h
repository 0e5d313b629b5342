#pragma once

#include "platform/RunLoop.h"
#include "platform/Time.h"

namespace sim {

// The real clocks, except that the date starts at a chosen moment when the source is made and
// runs on from there: two console runs of one script then show the same times, so their
// pictures can be compared byte for byte. Waits and uptime stay real.
class FixedStartTimeSource final : public platform::TimeSource {
 public:
  explicit FixedStartTimeSource(platform::Date start) : start_(start), uptimeAtStart_(real_.uptime()) {}
  platform::Date now() const override { return start_ + (real_.uptime() - uptimeAtStart_); }
  platform::TimeInterval uptime() const override { return real_.uptime(); }
  bool isVirtual() const override { return false; }

 private:
  platform::RealTimeSource real_;
  platform::Date start_;
  platform::TimeInterval uptimeAtStart_;
};

}  // namespace sim
