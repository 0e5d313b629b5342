#pragma once

#include "menu-bar/cover/AppearanceObservation.h"
#include "menu-bar/cover/DodiRerStripTable.h"
#include "platform/Time.h"
#include "platform/Value.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DodiRerCoverFill;
namespace platform {
class FolderWatch;
class StatusButton;
class Timer;
}  // namespace platform

// The watches that keep a cover picture current: the wallpaper store (polled, and its folder
// watched), the bar's appearance and, under a packed cover, the battery level shown among our
// icons. Made and owned by the cover, which passes in what they need of it; main thread only.
class CoverWatches {
 public:
  struct Needs {
    DodiRerCoverFill& fill;
    // A cover is up; the packed cover is up.
    std::function<bool()> coverShown;
    std::function<bool()> packedCoverShown;
    std::function<BarMode()> currentMode;
    // The button whose appearance the bar's mode is read from; none yet is skipped.
    std::function<platform::StatusButton*()> modeSource;
    // The cover's pictures no longer match the store or the appearance: plan again.
    std::function<void()> replan;
    // The battery level changed under a packed cover: photograph the bar again.
    std::function<void()> refreshPixels;
    // The copies' own pictures, after the store settled.
    std::function<void()> refreshCopyPictures;
    // One photograph of the settled bar a little later.
    std::function<void()> scheduleSettleRefresh;
  };

  explicit CoverWatches(Needs needs);
  ~CoverWatches();
  CoverWatches(const CoverWatches&) = delete;
  CoverWatches& operator=(const CoverWatches&) = delete;

  // The store's stamp the cover is now built from.
  void noteStoreStamp();
  void startStoreWatch();
  // Compares the store's stamp with the one the cover was built from; asks for a re-plan on a change.
  bool checkStore();
  void startBatteryWatch();
  void stopBatteryWatch();
  // Ends the store and battery watches; the cover went down.
  void stop();
  // Watches our button's appearance from now on, once there is a button.
  void installModeObserver();
  void stopModeObserver();

  // The internal battery's charge in percent, or none.
  [[nodiscard]] static std::optional<int> batteryPercent();
  // The same from power-source descriptions: the first internal battery with whole-number
  // capacities and a maximum above 0.
  [[nodiscard]] static std::optional<int> batteryPercent(const std::vector<platform::ValueDictionary>& descriptions);

  [[nodiscard]] const std::optional<std::string>& lastStoreStamp() const { return lastStoreStamp_; }
  [[nodiscard]] bool storePolled() const { return storeTimer_ != nullptr; }
  [[nodiscard]] bool storeFolderWatched() const { return storeSource_ != nullptr; }
  [[nodiscard]] bool batteryWatched() const { return batteryTimer_ != nullptr; }
  [[nodiscard]] const std::optional<int>& lastBatteryPercent() const { return lastBatteryPercent_; }
  [[nodiscard]] bool appearanceWatched() const { return modeObservation_ != nullptr; }
  [[nodiscard]] platform::Date installedAt() const { return installedAt_; }

  // Seams for tests: the poll alone, and an appearance watch installed earlier.
  void closeStoreFolderForTesting();
  void setInstalledAtForTesting(platform::Date at) { installedAt_ = at; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void startStoreSource();
  void appearanceChanged();

  Needs needs_;
  std::unique_ptr<cover::AppearanceObservation> modeObservation_;
  platform::Date installedAt_ = 0;
  std::optional<std::string> lastStoreStamp_;
  std::shared_ptr<platform::Timer> storeTimer_;
  std::unique_ptr<platform::FolderWatch> storeSource_;
  std::shared_ptr<platform::Timer> batteryTimer_;
  std::optional<int> lastBatteryPercent_;
  platform::Lifetime lifetime_;
};
