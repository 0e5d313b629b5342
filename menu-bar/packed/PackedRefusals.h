#pragma once

#include "menu-bar/cover/CoverPlanInputs.h"
#include "menu-bar/manager/HideNotice.h"
#include "menu-bar/packed/TightCoverGap.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>

class DodiRerCoverController;
class HideRetries;
namespace platform {
class Timer;
}

// What a refused packed cover leads to: keeping the one shown, the plain cover, a timed retry,
// a notice, or the icons shown. Made and owned by the manager, whose retry count, gaps and
// retry timer it shares with the hide; main thread only.
class PackedRefusals {
 public:
  // What the refusals need of the manager.
  struct Needs {
    std::function<bool()> tornDown;
    // The cover while there is one.
    std::function<DodiRerCoverController*()> cover;
    std::function<bool()> packedLayoutShowing;
    // Our icons sit on another display's bar, and the wait for them.
    std::function<bool()> barAwayOnOtherScreen;
    std::function<void()> waitForBarToReturn;
    // A layout refresh is owed once the bar is back.
    std::function<void()> owePackedLayoutRefresh;
    std::function<std::optional<CoverPlanInputs>()> coverPlanInputs;
    std::function<void(const HideNotice&)> emitNotice;
    // The hide is given up and a new shield attempt starts: the icons show.
    std::function<void()> unhide;
    std::function<void()> forgetDrawnRoutes;
    // Re-plans the shown cover, the packed one tried again; the place tags the WHY line.
    std::function<void(const char* file, int line)> replanWithPackedRetry;
    // The hide's retries (manager/HideRetries.h), which the refusals count, note and time too.
    HideRetries& retries;
  };

  explicit PackedRefusals(Needs needs);
  ~PackedRefusals();
  PackedRefusals(const PackedRefusals&) = delete;
  PackedRefusals& operator=(const PackedRefusals&) = delete;

  // Records why the packed cover was refused; only a missing grant tells the user.
  void noteTightRefusal(const TightCoverGap& gap);
  // Keeps a shown packed cover over frames that disagreed with the photograph and retries in
  // 5 s; false when it did not.
  bool keptPackedCoverOnStaleFrames();
  void scheduleKeptPackedRetry();
  // One re-plan 1.5 s after a solid bar, once per Space change.
  void scheduleSolidBarFollowUp();
  // Re-plans the plain cover; a refusal keeps a shown packed cover when asked, else shows the icons.
  void replanFillCover(bool keepPackedOnRefusal);
  // The icons were revealed while a re-plan photographed: takes down what it showed.
  void dropCoverRevealedDuringCapture(bool shown);

  [[nodiscard]] int solidBarFollowUps() const { return solidBarFollowUps_; }
  // A Space change allows a new follow-up.
  void forgetSolidBarFollowUps() { solidBarFollowUps_ = 0; }
  void setSolidBarFollowUpsForTesting(int followUps) { solidBarFollowUps_ = followUps; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // The one 5 s retry of the packed cover; a newer one replaces it.
  void scheduleRetryTimer();

  Needs needs_;
  int solidBarFollowUps_ = 0;
  platform::Lifetime lifetime_;
};
