#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The power-source service and the system's Low Power Mode.
namespace PowerSource {

inline constexpr const char* kBatteryPowerValue = "Battery Power";
inline constexpr const char* kACPowerValue = "AC Power";
// Posted on the default notification centre when Low Power Mode is switched on or off.
inline constexpr const char* kPowerStateDidChangeNotification = "NSProcessInfoPowerStateDidChangeNotification";

// A snapshot of the power sources.
struct PowerSourcesInfo {
  std::optional<std::string> providingPowerSourceType;
};

// None when the power sources cannot be read.
std::optional<PowerSourcesInfo> copyPowerSourcesInfo();
// The type of the source the machine draws from ("AC Power", "Battery Power"); none when unknown.
std::optional<std::string> providingPowerSourceType(const PowerSourcesInfo& info);
bool isLowPowerModeEnabled();

// A run-loop source that calls its callback whenever the power sources change, once it was
// added to the main run loop. Dropping it stops the calls.
class NotificationRunLoopSource {
 public:
  virtual ~NotificationRunLoopSource() = default;
  virtual void addToMainRunLoopCommonModes() = 0;
};

// None when the service cannot create the source.
std::unique_ptr<NotificationRunLoopSource> createNotificationRunLoopSource(std::function<void()> callback);

}  // namespace PowerSource

}  // namespace platform
