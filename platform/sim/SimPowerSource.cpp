/*
 * Simulates the system's power information from the desktop's PowerWorld. Queries read that state
 * directly, while the driver's setters change it first and announce it afterwards. Registered
 * run-loop sources hear of type and battery changes through the main run loop, and low power mode
 * is announced by a notification from the main queue. Since delivery comes later, a listener reads
 * the state as it is by then.
 */
#include "platform/PowerSource.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"

namespace platform {
namespace {

// Never reused within the process, so a source dropped after a world reset removes nothing new.
std::uint64_t gNextSourceId = 1;

class SimRunLoopSource final : public PowerSource::NotificationRunLoopSource {
 public:
  explicit SimRunLoopSource(std::function<void()> callback) : id_(gNextSourceId++), callback_(std::move(callback)) {}
  // Erasing an id that was never added, or is already gone, does nothing.
  ~SimRunLoopSource() override { sim::Desktop::shared().power().sources.erase(id_); }

  // Adding the source twice leaves one registration, as the id is the key.
  void addToMainRunLoopCommonModes() override { sim::Desktop::shared().power().sources[id_] = callback_; }

 private:
  std::uint64_t id_;
  std::function<void()> callback_;
};

}  // namespace

std::optional<PowerSource::PowerSourcesInfo> PowerSource::copyPowerSourcesInfo() {
  const sim::PowerWorld& world = sim::Desktop::shared().power();
  if (!world.infoAvailable) return std::nullopt;
  PowerSourcesInfo info{world.providingType, {}};
  // Without a battery the list is empty, yet the info still names the providing type. The maximum
  // of 100 makes the current capacity a percentage.
  if (world.batteryPercent) {
    info.descriptions.push_back(ValueDictionary{{PowerSource::kTypeKey, Value(PowerSource::kInternalBatteryType)},
                                                {PowerSource::kCurrentCapacityKey, Value(*world.batteryPercent)},
                                                {PowerSource::kMaxCapacityKey, Value(100)}});
  }
  return info;
}

std::vector<ValueDictionary> PowerSource::powerSourceDescriptions(const PowerSourcesInfo& info) {
  return info.descriptions;
}

std::optional<std::string> PowerSource::providingPowerSourceType(const PowerSourcesInfo& info) {
  return info.providingPowerSourceType;
}

bool PowerSource::isLowPowerModeEnabled() { return sim::Desktop::shared().power().lowPowerMode; }

std::unique_ptr<PowerSource::NotificationRunLoopSource> PowerSource::createNotificationRunLoopSource(
    std::function<void()> callback) {
  // Refusing an empty callback here means the delivery below need not test for one.
  if (sim::Desktop::shared().power().sourceCreationFails || !callback) return nullptr;
  return std::make_unique<SimRunLoopSource>(std::move(callback));
}

}  // namespace platform

namespace sim {
namespace {

// Each source hears a change from the main run loop, in any mode.
void tellPowerSources(const PowerWorld& world) {
  for (const auto& [id, callback] : world.sources) {
    // The block carries the id and looks it up on delivery, so a source dropped while the call was
    // waiting is not called.
    const std::uint64_t sourceId = id;
    platform::RunLoop::main().post(0, platform::RunLoopMode::common, [sourceId] {
      const auto& sources = Desktop::shared().power().sources;
      const auto found = sources.find(sourceId);
      if (found == sources.end()) return;  // dropped in the meantime
      // A copy, because the callback may drop its own source and so erase the map entry while it
      // runs.
      const auto callback = found->second;
      callback();
    });
  }
}

}  // namespace

void Driver::setPowerSourceType(std::optional<std::string> type) {
  // Sources are told even when the type is the same as before, unlike with the battery percentage.
  desktop_.power().providingType = std::move(type);
  tellPowerSources(desktop_.power());
}

void Driver::setBatteryPercent(std::optional<int> percent) {
  if (desktop_.power().batteryPercent == percent) return;
  desktop_.power().batteryPercent = percent;
  tellPowerSources(desktop_.power());
}

void Driver::setLowPowerMode(bool on) {
  const bool changed = desktop_.power().lowPowerMode != on;
  desktop_.power().lowPowerMode = on;
  // Setting the mode it already has sends no notification.
  if (!changed) return;
  platform::MainQueue::async(
      [] { platform::NotificationCenter::shared().post(platform::PowerSource::kPowerStateDidChangeNotification); });
}

}  // namespace sim
