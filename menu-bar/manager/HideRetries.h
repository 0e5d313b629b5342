#pragma once

#include "menu-bar/packed/TightCoverGap.h"

#include <memory>
#include <optional>

namespace platform {
class Timer;
}

// The packed hide's retries, kept by the hide and shared with the refusals of the packed cover
// (packed/PackedRefusals.h), which count, note and time them too. Main thread only.
struct HideRetries {
  // How many times the packed cover was tried again since the last reveal or fresh start.
  int fallbackRetries = 0;
  // Why the last packed cover was refused, and why the last packed hide was.
  std::optional<TightCoverGap> lastTightGap;
  std::optional<TightCoverGap> lastHideAttemptGap;
  // The one pending 5 s retry; a newer one replaces it.
  std::shared_ptr<platform::Timer> retryTimer;
};
