#include "menu-bar/sweep/SweepRuns.h"

#include "platform/MainQueue.h"

#include <utility>

namespace {

// A refused run is tried again this often before the sweep gives up until the next hide.
constexpr int kMaxSweepRetries = 3;

}  // namespace

bool SweepRuns::takeRetry() {
  if (retries_ >= kMaxSweepRetries) return false;
  ++retries_;
  return true;
}

bool SweepRuns::noteNothingLeft() {
  if (foundNothingLeft_) return false;
  foundNothingLeft_ = true;
  return true;
}

bool SweepRuns::waitForPlan() {
  const bool begins = !waitingForPlan_;
  waitingForPlan_ = true;
  return begins;
}

bool SweepRuns::waitForOwnIcons() {
  const bool begins = !waitsForOwnIcons_;
  waitsForOwnIcons_ = true;
  return begins;
}

void SweepRuns::rehomeRunStarts(platform::Date now, std::shared_ptr<platform::WorkItem> cap) {
  if (rehomeCap_) rehomeCap_->cancel();
  ownIconsMovingSince_ = now;
  rehomeCap_ = std::move(cap);
}

bool SweepRuns::rehomeRunEnds() {
  if (rehomeCap_) rehomeCap_->cancel();
  rehomeCap_.reset();
  if (!ownIconsMovingSince_) return false;
  ownIconsMovingSince_.reset();
  return true;
}

bool SweepRuns::takeHeldScreensChange() {
  if (!screensChangedWhileAway_) return false;
  screensChangedWhileAway_ = false;
  return true;
}
