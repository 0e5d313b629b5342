#pragma once

#include "menu-bar/packed/TightCoverGap.h"

#include <memory>
#include <optional>
#include <utility>

namespace platform {
class Timer;
}

// The packed hide's retries: how often the packed cover was tried again since the last reveal or
// fresh start, why it was last refused, and the one pending 5 s retry. Kept by the hide
// (HideReveal); the packed cover's refusals and re-plans count, note and time them through these
// calls. Main thread only.
class HideRetries {
 public:
  [[nodiscard]] int fallbackRetries() const { return fallbackRetries_; }
  // Counts one more retry and answers the new count.
  int noteRetry() { return ++fallbackRetries_; }
  void forgetFallbackRetries() { fallbackRetries_ = 0; }

  // Why the last packed cover was refused, and why the last packed hide was.
  [[nodiscard]] const std::optional<TightCoverGap>& lastTightGap() const { return lastTightGap_; }
  [[nodiscard]] const std::optional<TightCoverGap>& lastHideAttemptGap() const { return lastHideAttemptGap_; }
  // A refused packed cover is the reason for both.
  void noteRefusal(const TightCoverGap& gap) {
    lastTightGap_ = gap;
    lastHideAttemptGap_ = gap;
  }
  void forgetHideAttemptGap() { lastHideAttemptGap_.reset(); }

  // The pending retry; a newer one replaces it, so drop the old one before keeping a new one.
  [[nodiscard]] const std::shared_ptr<platform::Timer>& retryTimer() const { return retryTimer_; }
  void dropRetryTimer();
  void keepRetryTimer(std::shared_ptr<platform::Timer> timer) { retryTimer_ = std::move(timer); }

  void setFallbackRetriesForTesting(int retries) { fallbackRetries_ = retries; }
  void setLastTightGapForTesting(std::optional<TightCoverGap> gap) { lastTightGap_ = std::move(gap); }
  void setLastHideAttemptGapForTesting(std::optional<TightCoverGap> gap) { lastHideAttemptGap_ = std::move(gap); }

 private:
  int fallbackRetries_ = 0;
  std::optional<TightCoverGap> lastTightGap_;
  std::optional<TightCoverGap> lastHideAttemptGap_;
  std::shared_ptr<platform::Timer> retryTimer_;
};
