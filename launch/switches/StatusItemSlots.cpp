#include "launch/switches/StatusItemSlots.h"

#include "app/StatusItemPositions.h"
#include "platform/Defaults.h"

#include <algorithm>

namespace {

constexpr const char* kStripSlot = "Tarnfold.strip";
constexpr const char* kHubSlot = "Tarnfold.hub";
constexpr double kStripBesideHub = 28;

std::string slotKey(const std::string& slot) {
  return StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(slot));
}

}  // namespace

std::optional<double> StatusItemSlots::saved(const std::string& slot) const {
  if (const auto found = savedOffsets_.find(slot); found != savedOffsets_.end()) return found->second;
  return std::nullopt;
}

void StatusItemSlots::restore(const std::string& slot) {
  platform::Defaults& defaults = platform::Defaults::standard();
  const std::string key = slotKey(slot);
  if (defaults.object(key)) return;  // the system still knows the place
  std::optional<double> position = saved(slot);
  if (!position) position = StatusItemPositions::defaultOffset(slot);
  if (position) defaults.set(key, platform::Value(*position));
}

void StatusItemSlots::capture(const std::string& slot) {
  if (const auto position = platform::Defaults::standard().real(slotKey(slot))) savedOffsets_[slot] = *position;
}

void StatusItemSlots::seedStrip() {
  platform::Defaults& defaults = platform::Defaults::standard();
  const std::string key = slotKey(kStripSlot);
  if (defaults.object(key)) return;  // a place the user gave it stays, even 0
  for (const char* launcher : {"Tarnfold.apps", "Tarnfold.folders"}) {
    if (const auto place = saved(launcher)) {
      defaults.set(key, platform::Value(*place));
      return;
    }
  }
  std::optional<double> hub = defaults.real(slotKey(kHubSlot));
  if (!hub) hub = saved(kHubSlot);
  if (hub && *hub > 0) {
    defaults.set(key, platform::Value(std::max(*hub - kStripBesideHub, 1.0)));
    return;
  }
  if (const auto fallback = StatusItemPositions::defaultOffset("Tarnfold.apps")) defaults.set(key, platform::Value(*fallback));
}
