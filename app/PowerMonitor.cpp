/*
 * Classifies the power state and tells observers when the class changes. The Low Power Mode
 * notification and the power-source run loop source both end in `recompute`, which classifies
 * afresh and posts only on a difference. The interval factors turn the resulting mode into a
 * slower pace for pollers.
 */
#include "app/PowerMonitor.h"

#include "platform/PowerSource.h"
#include "platform/RunLoop.h"

#include <string>

double PowerModeMath::intervalFactor(PowerMode mode) {
  switch (mode) {
    case PowerMode::plugged:
      return 1;
    case PowerMode::battery:
      return 2;
    case PowerMode::lowPower:
      return 3;
  }
  // Reached only by a value outside the enumeration, which leaves the interval unscaled.
  return 1;
}

platform::TimeInterval PowerModeMath::scaledInterval(platform::TimeInterval base, PowerMode mode) {
  // A base of 60 seconds stays 60 when plugged in, and becomes 120 on battery and 180 in Low Power
  // Mode.
  return base * intervalFactor(mode);
}

PowerMonitor& PowerMonitor::shared() {
  // Kept for the life of the process; the observers hold it weakly all the same.
  static std::shared_ptr<PowerMonitor>* monitor = new std::shared_ptr<PowerMonitor>(create());
  return **monitor;
}

std::shared_ptr<PowerMonitor> PowerMonitor::create() {
  std::shared_ptr<PowerMonitor> monitor(new PowerMonitor());
  // Started only once a shared_ptr owns the object: inside the constructor `weak_from_this` would
  // be empty, and the observers could never reach the monitor.
  monitor->start();
  return monitor;
}

PowerMonitor::~PowerMonitor() { stop(); }

void PowerMonitor::restartSharedForTesting() {
  PowerMonitor& monitor = shared();
  monitor.stop();
  monitor.start();
}

void PowerMonitor::stop() {
  if (lowPowerObserver_) platform::NotificationCenter::shared().removeObserver(*lowPowerObserver_);
  lowPowerObserver_.reset();
  runLoopSource_.reset();
}

bool PowerMonitor::isOnBattery() {
  const auto info = platform::PowerSource::copyPowerSourcesInfo();
  if (!info) return false;
  const auto type = platform::PowerSource::providingPowerSourceType(*info);
  if (!type) return false;
  return *type == platform::PowerSource::kBatteryPowerValue;
}

PowerMode PowerMonitor::classify() {
  // Low Power Mode wins over the supply, so a plugged-in machine with the mode on is still
  // `lowPower`.
  if (platform::PowerSource::isLowPowerModeEnabled()) return PowerMode::lowPower;
  return isOnBattery() ? PowerMode::battery : PowerMode::plugged;
}

void PowerMonitor::start() {
  // Sets the starting mode without posting; only later changes are announced.
  mode_ = classify();
  const std::weak_ptr<PowerMonitor> weak = weak_from_this();
  // The Low Power Mode notification reaches us on the main queue.
  lowPowerObserver_ = platform::NotificationCenter::shared().addObserver(
      platform::PowerSource::kPowerStateDidChangeNotification, [weak](const platform::Notification&) {
        if (const auto monitor = weak.lock()) monitor->recompute();
      });
  // Without the power-source source only Low Power Mode changes are followed.
  runLoopSource_ = platform::PowerSource::createNotificationRunLoopSource([weak] {
    if (const auto monitor = weak.lock()) monitor->recompute();
  });
  if (runLoopSource_) runLoopSource_->addToMainRunLoopCommonModes();
}

void PowerMonitor::recompute() {
  platform::assertMainThread("PowerMonitor::recompute");
  const PowerMode next = classify();
  if (next == mode_) return;
  // Stored before posting, so an observer that reads `mode()` gets the new value.
  mode_ = next;
  platform::NotificationCenter::shared().post(QuorvelPowerModeChanged);
}
