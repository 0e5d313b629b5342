#pragma once

#include "platform/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  std::vector<ValueDictionary> descriptions;
};

// None when the power sources cannot be read.
std::optional<PowerSourcesInfo> copyPowerSourcesInfo();
// The type of the source the machine draws from ("AC Power", "Battery Power"); none when unknown.
std::optional<std::string> providingPowerSourceType(const PowerSourcesInfo& info);
bool isLowPowerModeEnabled();

// Keys of a power-source description, as the system writes them.
inline constexpr const char* kTypeKey = "Type";
inline constexpr const char* kCurrentCapacityKey = "Current Capacity";
inline constexpr const char* kMaxCapacityKey = "Max Capacity";
inline constexpr const char* kInternalBatteryType = "InternalBattery";
// One description per power source in the snapshot, as the system gives it: any key may be
// missing or of another kind, so readers check each.
std::vector<ValueDictionary> powerSourceDescriptions(const PowerSourcesInfo& info);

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
