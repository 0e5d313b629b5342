#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Time.h"

#include <memory>
#include <optional>

namespace platform::PowerSource {
class NotificationRunLoopSource;
}

// How hard the pollers may work: plugged in, on battery, or in Low Power Mode.
enum class PowerMode { plugged, battery, lowPower };

// Posted on the default notification centre, with no object, each time the mode changes.
inline constexpr const char* QuorvelPowerModeChanged = "QuorvelPowerModeChanged";

namespace PowerModeMath {
// What each poller multiplies its base interval by: 1, 2 and 3.
double intervalFactor(PowerMode mode);
platform::TimeInterval scaledInterval(platform::TimeInterval base, PowerMode mode);
}  // namespace PowerModeMath

// Keeps the power mode current from the power-source and Low Power Mode notifications and
// announces each change. Main thread only.
class PowerMonitor : public std::enable_shared_from_this<PowerMonitor> {
 public:
  // The one monitor of the process, created (and started) on first use.
  static PowerMonitor& shared();
  // A monitor of its own, started; tests use this instead of the shared one.
  static std::shared_ptr<PowerMonitor> create();
  ~PowerMonitor();

  PowerMode mode() const { return mode_; }
  // Whether the machine draws from its battery; unreadable power sources count as mains.
  static bool isOnBattery();
  // Classifies again and posts QuorvelPowerModeChanged when the mode changed.
  void recompute();

  // Tests: the shared monitor classifies and observes afresh, after the world was reset.
  static void restartSharedForTesting();
  // Whether the power-source notifications could be followed.
  bool hasRunLoopSourceForTesting() const { return runLoopSource_ != nullptr; }

  PowerMonitor(const PowerMonitor&) = delete;
  PowerMonitor& operator=(const PowerMonitor&) = delete;

 private:
  PowerMonitor() = default;
  static PowerMode classify();
  void start();
  void stop();

  PowerMode mode_ = PowerMode::plugged;
  std::unique_ptr<platform::PowerSource::NotificationRunLoopSource> runLoopSource_;
  std::optional<platform::NotificationCenter::Token> lowPowerObserver_;
};
