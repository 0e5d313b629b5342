#pragma once

#include "menu-bar/cover/CoverPlanInputs.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/TightCoverGap.h"
#include "menu-bar/packed/TightInputsPlan.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DodiRerCoverController;
class ShieldWatch;
namespace platform {
class WorkItem;
}

// The upkeep of the shown packed cover: its pixel, backdrop and layout refreshes, one
// photograph at a time, what queues behind a photograph, the delayed retries and the settled
// re-read. Made and owned by the manager, which passes in what the refreshes need of the hide,
// the cover, the sweep, the shield and the drawn icons; main thread only.
class PackedRefreshes {
 public:
  using LayoutAnswer = std::expected<DodiRerTightCoverPlan::Layout, TightCoverGap>;
  using DoneAnswer = std::expected<void, TightCoverGap>;

  // What the refreshes need of the manager.
  struct Needs {
    std::function<bool()> tornDown;
    std::function<bool()> collapsed;
    // The cover while there is one.
    std::function<DodiRerCoverController*()> cover;
    // Raised by every reveal.
    std::function<int()> revealCount;
    // The sweep is settling or room made for an item is held: photographs wait.
    std::function<bool()> sweepSettling;
    std::function<bool()> roomHeld;
    std::function<bool()> tightInFlight;
    std::function<void(bool)> setTightInFlight;
    std::function<bool()> packedLayoutShowing;
    // Our icons sit on another display's bar; the redraws meanwhile and the wait for them.
    std::function<bool()> barAwayOnOtherScreen;
    std::function<void()> redrawWhileAway;
    std::function<void()> waitForBarToReturn;
    // True (and logged with the tag) while the screen is locked.
    std::function<bool(const std::string&)> coverWorkWaitsWhileLocked;
    std::function<bool()> ownIconsMovedSincePlan;
    // The packed cover's census; `done` runs at the end.
    std::function<void(std::function<void()>)> walkForPlan;
    std::function<std::optional<CoverPlanInputs>()> coverPlanInputs;
    std::function<std::optional<packed::TightInputsPlan>()> tightInputs;
    // The drawn icons take a new plan's routes and band, or forget them.
    std::function<void(const packed::TightInputsPlan&)> adoptPlan;
    std::function<void()> forgetRoutes;
    std::function<void(const DodiRerTightCoverPlan::Layout&)> noteCovered;
    std::function<void(const DodiRerTightCoverPlan::Layout&)> publishDrawnAnchors;
    std::function<void()> startWaitingSweepIfReady;
    ShieldWatch& shield;
  };

  // The waits of the delayed retries of pixel and layout refreshes, retry n waiting entry n.
  static constexpr platform::TimeInterval ownIconRedrawRetryDelays[] = {0.25, 0.25, 0.25, 0.5, 1.0, 1.5, 2.0, 3.0};

  explicit PackedRefreshes(Needs needs);
  ~PackedRefreshes();
  PackedRefreshes(const PackedRefreshes&) = delete;
  PackedRefreshes& operator=(const PackedRefreshes&) = delete;

  // The entries of the three refreshes; each queues while something blocks it and otherwise
  // starts its task. `line` only tags the WHY lines.
  void refreshTightPixels(bool retry, int line);
  void refreshTightLayout(bool retry, int line);
  void refreshTightBackdrop(int line);
  // Runs a queued pixel refresh when the packed cover is up.
  void refreshPendingTightPixelsIfReady();
  // One layout re-read 1 s after the latest call, once the bar stopped moving.
  void scheduleSettledReplan();
  // A reveal: the retries of both kinds stop and a queued layout is dropped.
  void stopRetries();

  [[nodiscard]] bool tightPixelRefreshPending() const { return tightPixelRefreshPending_; }
  [[nodiscard]] bool tightBackdropRefreshPending() const { return tightBackdropRefreshPending_; }
  [[nodiscard]] bool tightLayoutRefreshPending() const { return tightLayoutRefreshPending_; }
  void setTightPixelRefreshPending(bool pending) { tightPixelRefreshPending_ = pending; }
  void setTightBackdropRefreshPending(bool pending) { tightBackdropRefreshPending_ = pending; }
  void setTightLayoutRefreshPending(bool pending) { tightLayoutRefreshPending_ = pending; }
  [[nodiscard]] int tightPixelRefreshRetries() const { return tightPixelRefreshRetries_; }
  [[nodiscard]] int tightPixelRefreshRetryGeneration() const { return tightPixelRefreshRetryGeneration_; }
  [[nodiscard]] int tightLayoutRefreshRetries() const { return tightLayoutRefreshRetries_; }
  [[nodiscard]] int tightLayoutRefreshRetryGeneration() const { return tightLayoutRefreshRetryGeneration_; }
  [[nodiscard]] int tightPixelNoOwnIconsReplans() const { return tightPixelNoOwnIconsReplans_; }
  [[nodiscard]] bool tightLayoutWalking() const { return tightLayoutWalking_; }
  [[nodiscard]] const std::shared_ptr<platform::WorkItem>& settledReplanWork() const { return settledReplanWork_; }

  void setTightPixelRefreshRetriesForTesting(int retries) { tightPixelRefreshRetries_ = retries; }
  void setTightLayoutRefreshRetriesForTesting(int retries) { tightLayoutRefreshRetries_ = retries; }
  void setTightPixelNoOwnIconsReplansForTesting(int replans) { tightPixelNoOwnIconsReplans_ = replans; }
  void setTightLayoutWalkingForTesting(bool walking) { tightLayoutWalking_ = walking; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // The cover a layout refresh may re-plan now, or none after queuing or dropping the request.
  [[nodiscard]] DodiRerCoverController* tightLayoutRefreshTarget();
  // Re-plans the shown cover after a layout walk: the plain one re-shown, the packed one planned again.
  void replanTightLayout(DodiRerCoverController& cover, bool retry, int line);
  void scheduleTightPixelRefreshRetry();
  void scheduleTightLayoutRefreshRetry();
  // One delayed retry of a refresh kind: the wait of its count, then the retry while the
  // generation stands and the packed cover still shows; past the last wait the kind gives up.
  void scheduleRefreshRetry(const char* kind, int& retries, int PackedRefreshes::*generation,
                            void (PackedRefreshes::*refresh)(bool, int));
  // Puts the shield over the system's overflow arrow after a refresh; true when it stands.
  bool shieldStep();
  void pixelRefreshEnded(const LayoutAnswer& answer);
  void backdropRefreshEnded(const DoneAnswer& answer);
  void replanEnded(const packed::TightInputsPlan& plan, DodiRerCoverController* planned, int revealsAtStart,
                   const LayoutAnswer& answer);

  Needs needs_;
  bool tightPixelRefreshPending_ = false;
  bool tightBackdropRefreshPending_ = false;
  bool tightLayoutRefreshPending_ = false;
  int tightPixelRefreshRetries_ = 0;
  int tightPixelRefreshRetryGeneration_ = 0;
  int tightLayoutRefreshRetries_ = 0;
  int tightLayoutRefreshRetryGeneration_ = 0;
  int tightPixelNoOwnIconsReplans_ = 0;
  bool tightLayoutWalking_ = false;
  std::shared_ptr<platform::WorkItem> settledReplanWork_;
  platform::Lifetime lifetime_;
};
