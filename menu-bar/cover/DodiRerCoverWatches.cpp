// The watches that keep a cover picture current: the wallpaper store, the bar's appearance
// and, under a packed cover, the battery level shown among our icons.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "platform/Clock.h"
#include "platform/FolderWatch.h"
#include "platform/MainQueue.h"
#include "platform/PowerSource.h"
#include "platform/StatusButton.h"
#include "platform/Timer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr platform::TimeInterval kStorePoll = 2.0;
constexpr platform::TimeInterval kStoreSettle = 1.5;
constexpr platform::TimeInterval kBatteryPoll = 20.0;
// Appearance changes this soon after the watch is installed are the button settling in.
constexpr platform::TimeInterval kAppearanceQuiet = 0.15;

}  // namespace

void DodiRerCoverController::startStoreWatch() {
  if (storeTimer) return;
  platform::WeakRef<DodiRerCoverController> weak(this);
  storeTimer = platform::Timer::scheduled(kStorePoll, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (auto* self = weak.get()) (void)self->checkStore();
  });
  startStoreSource();
}

void DodiRerCoverController::startStoreSource() {
  if (storeSource) return;
  const std::string folder = std::filesystem::path(DodiRerCoverFill::storePath()).parent_path().string();
  platform::WeakRef<DodiRerCoverController> weak(this);
  auto opened = platform::FolderWatch::open(folder, [weak](platform::FolderChanges changes) {
    auto* self = weak.get();
    if (!self || !changes.any() || !self->checkStore()) return;
    // The store is often written in steps; look once more when it has settled.
    platform::MainQueue::asyncAfter(kStoreSettle, [weak] {
      auto* self = weak.get();
      if (!self || !self->shownRegion) return;
      DodiRerDiag::line("WHY wallpaper settle shot after the store changed");
      self->refreshOwnMirrorPictures();
      if (self->onNeedsReplan) self->onNeedsReplan();
    });
  });
  // Without the folder the poll alone notices changes.
  if (opened) storeSource = std::move(*opened);
}

bool DodiRerCoverController::checkStore() {
  if (!shownRegion) return false;
  const std::string stamp = fill.storeStamp();
  if (lastStoreStamp && *lastStoreStamp == stamp) return false;
  lastStoreStamp = stamp;
  fill.clearCache();
  if (onNeedsReplan) onNeedsReplan();
  return true;
}

void DodiRerCoverController::startBatteryWatch() {
  if (batteryTimer) return;
  lastBatteryPercent = batteryPercent();
  platform::WeakRef<DodiRerCoverController> weak(this);
  batteryTimer =
      platform::Timer::scheduled(kBatteryPoll, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
        auto* self = weak.get();
        if (!self || !self->shownRegion || !self->tight) return;
        const auto percent = batteryPercent();
        if (percent == self->lastBatteryPercent) return;
        self->lastBatteryPercent = percent;
        if (self->onNeedsPixelRefresh) self->onNeedsPixelRefresh();
      });
}

std::optional<int> DodiRerCoverController::batteryPercent() {
  const auto info = platform::PowerSource::copyPowerSourcesInfo();
  if (!info) return std::nullopt;
  return batteryPercent(platform::PowerSource::powerSourceDescriptions(*info));
}

std::optional<int> DodiRerCoverController::batteryPercent(const std::vector<platform::ValueDictionary>& descriptions) {
  for (const auto& description : descriptions) {
    const auto field = [&](const char* key) -> const platform::Value* {
      const auto found = description.find(key);
      return found == description.end() ? nullptr : &found->second;
    };
    const auto* type = field(platform::PowerSource::kTypeKey);
    const auto* current = field(platform::PowerSource::kCurrentCapacityKey);
    const auto* most = field(platform::PowerSource::kMaxCapacityKey);
    if (!type || type->stringValue() != platform::PowerSource::kInternalBatteryType) continue;
    const auto* currentCount = current ? current->as<std::int64_t>() : nullptr;
    const auto* mostCount = most ? most->as<std::int64_t>() : nullptr;
    if (!currentCount || !mostCount || *mostCount <= 0) continue;
    // Halves away from zero, as the battery menu rounds; a wild report stays a finite int.
    const double percent = static_cast<double>(*currentCount) / static_cast<double>(*mostCount) * 100.0;
    return static_cast<int>(std::round(std::clamp(percent, -1e6, 1e6)));
  }
  return std::nullopt;
}

void DodiRerCoverController::installModeObserver() {
  if (modeObservation || !modeSource) return;
  platform::StatusButton* button = modeSource();
  if (!button) return;
  installedAt = platform::Clock::now();
  platform::WeakRef<DodiRerCoverController> weak(this);
  const int id = button->observeEffectiveAppearance([weak](platform::AppearanceName) {
    if (auto* self = weak.get()) self->appearanceChanged();
  });
  modeObservation = std::make_unique<AppearanceObservation>(*button, id);
}

void DodiRerCoverController::appearanceChanged() {
  if (!(platform::Clock::now() - installedAt > kAppearanceQuiet)) return;
  if (!shownRegion || currentMode() == fill.mode) return;
  fill.clearCache();
  if (onNeedsReplan) onNeedsReplan();
  scheduleSettleRefresh();
}
