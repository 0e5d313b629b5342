#include "menu-bar/away/HiddenBarLooks.h"

namespace {

// Enough photos to see what the hidden windows held, without filling the diagnostics folder.
constexpr int kMostSavedHiddenBars = 12;

}  // namespace

void HiddenBarLooks::keep(int lookEpoch, const Baselines& baselines) {
  if (lookEpoch == epoch_) baselines_ = baselines;
}

bool HiddenBarLooks::countSaved() {
  if (saved_ >= kMostSavedHiddenBars) return false;
  ++saved_;
  return true;
}

void HiddenBarLooks::forget() {
  baselines_.clear();
  ++epoch_;
  saved_ = 0;
}

void HiddenBarLooks::setForTesting(const Baselines& baselines, int saved) {
  baselines_ = baselines;
  saved_ = saved;
}
