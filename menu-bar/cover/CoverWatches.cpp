// The watches that keep a cover picture current: the wallpaper store, the bar's appearance
// and, under a packed cover, the battery level shown among our icons.

#include "menu-bar/cover/CoverWatches.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverFill.h"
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

// The poll runs beside the folder watch and is the only notice of a change when the folder can't
// be opened.
constexpr platform::TimeInterval kStorePoll = 2.0;
constexpr platform::TimeInterval kStoreSettle = 1.5;
constexpr platform::TimeInterval kBatteryPoll = 20.0;
// Appearance changes this soon after the watch is installed are the button settling in.
constexpr platform::TimeInterval kAppearanceQuiet = 0.15;

}  // namespace

// The id must come from an observer already registered on this button; this object takes over
// removing it.
cover::AppearanceObservation::AppearanceObservation(platform::StatusButton& button, int id)
    : button_(&button), id_(id) {}

cover::AppearanceObservation::~AppearanceObservation() { invalidate(); }

// May be called more than once: the reference is emptied after the first removal, so the
// destructor finds nothing left to do. A button that is already gone is skipped.
void cover::AppearanceObservation::invalidate() {
  if (auto* button = button_.get()) button->removeAppearanceObserver(id_);
  button_ = {};
}

CoverWatches::CoverWatches(Needs needs) : needs_(std::move(needs)), installedAt_(platform::Clock::now()) {}

// The run loop keeps scheduled timers alive; none may outlive us.
CoverWatches::~CoverWatches() {
  for (const auto& timer : {storeTimer_, batteryTimer_}) {
    if (timer) timer->invalidate();
  }
}

// Takes the present store as the baseline. Without one, the first checkStore under a shown cover
// counts as a change and replans.
void CoverWatches::noteStoreStamp() { lastStoreStamp_ = needs_.fill.storeStamp(); }

void CoverWatches::startStoreWatch() {
  if (storeTimer_) return;
  // The callback holds only a weak reference, so a late firing finds no object and does nothing.
  platform::WeakRef<CoverWatches> weak(this);
  storeTimer_ = platform::Timer::scheduled(kStorePoll, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (auto* self = weak.get()) (void)self->checkStore();
  });
  startStoreSource();
}

void CoverWatches::startStoreSource() {
  if (storeSource_) return;
  const std::string folder = std::filesystem::path(DodiRerCoverFill::storePath()).parent_path().string();
  platform::WeakRef<CoverWatches> weak(this);
  auto opened = platform::FolderWatch::open(folder, [weak](platform::FolderChanges changes) {
    auto* self = weak.get();
    // One write can raise several folder events. Only an event that finds a new stamp goes on to
    // arm the later look.
    if (!self || !changes.any() || !self->checkStore()) return;
    // The store is often written in steps; look once more when it has settled.
    platform::MainQueue::asyncAfter(kStoreSettle, [weak] {
      auto* self = weak.get();
      // The cover may have come down, or this object gone, during the wait.
      if (!self || !self->needs_.coverShown()) return;
      DodiRerDiag::line("WHY wallpaper settle shot after the store changed");
      self->needs_.refreshCopyPictures();
      self->needs_.replan();
    });
  });
  // Without the folder the poll alone notices changes.
  if (opened) storeSource_ = std::move(*opened);
}

bool CoverWatches::checkStore() {
  // The stamp is left alone while no cover shows, so a change made meanwhile is still found by the
  // first check after the cover is back.
  if (!needs_.coverShown()) return false;
  const std::string stamp = needs_.fill.storeStamp();
  if (lastStoreStamp_ && *lastStoreStamp_ == stamp) return false;
  lastStoreStamp_ = stamp;
  // The cache goes before the replan, which could otherwise draw on fills kept from the old
  // wallpaper.
  needs_.fill.clearCache();
  needs_.replan();
  return true;
}

void CoverWatches::startBatteryWatch() {
  if (batteryTimer_) return;
  // The level at the start is the baseline, so the first poll refreshes only if it has moved
  // since.
  lastBatteryPercent_ = batteryPercent();
  platform::WeakRef<CoverWatches> weak(this);
  batteryTimer_ =
      platform::Timer::scheduled(kBatteryPoll, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
        auto* self = weak.get();
        // The old level is kept while the packed cover is down, so a change in that time triggers
        // a refresh at the first poll after it returns.
        if (!self || !self->needs_.packedCoverShown()) return;
        const auto percent = batteryPercent();
        // No reading counts as a value too: going from 80 to none, or back, refreshes the pixels.
        if (percent == self->lastBatteryPercent_) return;
        self->lastBatteryPercent_ = percent;
        self->needs_.refreshPixels();
      });
}

std::optional<int> CoverWatches::batteryPercent() {
  const auto info = platform::PowerSource::copyPowerSourcesInfo();
  if (!info) return std::nullopt;
  return batteryPercent(platform::PowerSource::powerSourceDescriptions(*info));
}

// Answers for the first internal battery with usable numbers. Other sources, and entries with a
// missing or non-integer count or a capacity of zero or less, are passed over.
std::optional<int> CoverWatches::batteryPercent(const std::vector<platform::ValueDictionary>& descriptions) {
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
    // 5 of 8 is 62.5 and gives 63. The clamp comes before the cast because converting a double
    // outside int's range is undefined.
    return static_cast<int>(std::round(std::clamp(percent, -1e6, 1e6)));
  }
  return std::nullopt;
}

// Installs at most one observer. With no button to watch yet nothing is recorded, so a later call
// can try again.
void CoverWatches::installModeObserver() {
  if (modeObservation_) return;
  platform::StatusButton* button = needs_.modeSource();
  if (!button) return;
  // Set before observing, so a notice sent during registration already falls in the quiet time.
  installedAt_ = platform::Clock::now();
  platform::WeakRef<CoverWatches> weak(this);
  const int id = button->observeEffectiveAppearance([weak](platform::AppearanceName) {
    if (auto* self = weak.get()) self->appearanceChanged();
  });
  modeObservation_ = std::make_unique<cover::AppearanceObservation>(*button, id);
}

void CoverWatches::appearanceChanged() {
  if (!(platform::Clock::now() - installedAt_ > kAppearanceQuiet)) return;
  // Compares with the mode the fill was made for, so a notice that leaves the mode unchanged costs
  // no new picture.
  if (!needs_.coverShown() || needs_.currentMode() == needs_.fill.mode()) return;
  needs_.fill.clearCache();
  needs_.replan();
  needs_.scheduleSettleRefresh();
}

void CoverWatches::stopModeObserver() {
  if (modeObservation_) modeObservation_->invalidate();
  // Emptying the pointer lets installModeObserver install again.
  modeObservation_.reset();
}

void CoverWatches::stopBatteryWatch() {
  if (batteryTimer_) batteryTimer_->invalidate();
  batteryTimer_.reset();
}

// Ends the store and battery watches but not the appearance observer, which stopModeObserver ends.
// The last store stamp stays, so after a restart a store changed in between still counts as new.
void CoverWatches::stop() {
  if (storeTimer_) storeTimer_->invalidate();
  storeTimer_.reset();
  storeSource_.reset();  // closes the folder
  stopBatteryWatch();
  lastBatteryPercent_.reset();
}

// Leaves the poll timer running. While it exists startStoreWatch returns early, so that call does
// not reopen the folder.
void CoverWatches::closeStoreFolderForTesting() { storeSource_.reset(); }
