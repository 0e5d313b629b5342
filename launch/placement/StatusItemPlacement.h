#pragma once

#include "launch/OwnStatusItem.h"
#include "menu-bar/own-icons/DodiRerHubController.h"
#include "platform/WeakRef.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DodiRerManagerController;
namespace platform {
class StatusItem;
}  // namespace platform

// Which of our status items stand by themselves and whether the hub stands, shown in two phases
// so the system seats them in their places, with the hub kept right of the notch; and whether
// the hub stands right of the separator. Made and owned by the application delegate, which
// passes in what the placement needs of it; main thread only.
class StatusItemPlacement {
 public:
  struct Needs {
    // The hide manager, when it was made.
    std::function<DodiRerManagerController*()> manager;
    // The hub holds something, so it stands.
    std::function<bool()> hubHasEntries;
    // The hub, once it was made.
    std::function<DodiRerHubController*()> hub;
    // Creates the hub on first need and shows it in its saved place.
    std::function<void()> showHub;
    // The feature item at `index` of the placement order (Folders, Apps, clipboard, notes, mail,
    // usage), when it exists.
    std::function<platform::StatusItem*(std::size_t index)> featureItem;
    // Remembers an item's place before it goes, gives it back before it returns.
    std::function<void(const std::string& slot)> captureSlot;
    std::function<void(const std::string& slot)> restoreSlot;
    std::function<void()> startTidyWatchIfDue;
    std::function<void()> scheduleOverflowCheck;
    // Our buttons standing on a bar, in a fixed order.
    std::function<std::vector<OwnButtonFrame>()> ownedButtonFrames;
  };

  explicit StatusItemPlacement(Needs needs);
  ~StatusItemPlacement();
  StatusItemPlacement(const StatusItemPlacement&) = delete;
  StatusItemPlacement& operator=(const StatusItemPlacement&) = delete;

  // Hides at once the items that must not stand; 0.2 s later shows those that stand.
  void apply();
  // The notch check of the latest placement.
  void ensureHubRightOfNotch(int attempt);
  [[nodiscard]] HubPlacementStatus hubPlacementStatus() const;

  // Counts placements; only the latest one's delayed steps act.
  [[nodiscard]] std::uint64_t generation() const { return generation_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // The notch check of placement `generation`; does nothing once a newer placement was made.
  void ensureHubRightOfNotch(int attempt, std::uint64_t generation);

  Needs needs_;
  std::uint64_t generation_ = 0;
  platform::Lifetime lifetime_;
};
