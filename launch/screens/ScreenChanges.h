#pragma once

#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <string>

class DodiRerManagerController;
namespace platform {
class Timer;
}  // namespace platform

// What the program does when the screen set really changes (the cover pinned back and
// re-planned, the overflow looked at again, a re-home run abandoned), and the re-plan after an
// application's activation, held until the screens settled. Made and owned by the application
// delegate, which passes in what it needs of the others; main thread only.
class ScreenChanges {
 public:
  struct Needs {
    // The hide manager, when it was made.
    std::function<DodiRerManagerController*()> manager;
    // The re-home learns that the screens changed under a run.
    std::function<void()> rehomeScreensChanged;
    // One overflow check once our items settled.
    std::function<void()> scheduleOverflowCheck;
  };

  explicit ScreenChanges(Needs needs);
  ~ScreenChanges();
  ScreenChanges(const ScreenChanges&) = delete;
  ScreenChanges& operator=(const ScreenChanges&) = delete;

  // Every screen's number, frame, scale and top inset, for telling screen sets apart.
  [[nodiscard]] static std::string signatureNow();

  // The system said the screen parameters changed; nothing happens unless the signature did.
  void screenParametersChanged();
  // Arms the 0.35 s re-plan and the 2.5 s follow-up after a screen change.
  void scheduleCoverReplan();
  // An application came forward: the shown cover is re-planned, held until 3 s after a screen
  // change.
  void replanOnActivation();

  [[nodiscard]] platform::Date lastRealChange() const { return lastRealChange_; }
  [[nodiscard]] const std::string& lastSignature() const { return lastSignature_; }
  [[nodiscard]] bool activationReplanHeld() const { return activationReplanHeld_; }
  [[nodiscard]] const std::shared_ptr<platform::Timer>& coverReplanTimer() const { return coverReplanTimer_; }

  // Seam for tests that start from a screen change some time ago.
  void setLastRealChangeForTesting(platform::Date at) { lastRealChange_ = at; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  platform::Date lastRealChange_ = platform::kDistantPast;
  std::string lastSignature_;
  bool activationReplanHeld_ = false;
  std::shared_ptr<platform::Timer> coverReplanTimer_;
  std::shared_ptr<platform::Timer> coverRehideTimer_;
  platform::Lifetime lifetime_;
};
