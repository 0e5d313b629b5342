#pragma once

#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/cover/CoverPlanInputs.h"
#include "menu-bar/cover/CoverShowResult.h"
#include "menu-bar/cover/DodiRerCoverItems.h"
#include "menu-bar/manager/HideNotice.h"
#include "menu-bar/manager/HideRetries.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Hiding and revealing other applications' icons: the separator below 27, the covers on 27,
// the retries after a refused hide, the user's entry points and the notices. Made and owned by
// the manager, which passes in what the hide needs of the cover, the sweep, the pile and the
// application; main thread only. It keeps the hidden state (`collapsed`), which nearly every
// family reads through the manager.
class HideReveal {
 public:
  // What the hide needs of the manager.
  struct Needs {
    const bool& tornDown;
    std::function<bool()> mac27;
    std::function<bool()> hideArmed;
    std::function<void(bool armed)> setArmed;
    // The hide is armed no more ("Show All Icons").
    std::function<void()> disarm;
    // The hide hot key comes on with the first hide that worked.
    std::function<void()> turnOnHotKey;
    std::function<bool()> packedWanted;

    // The application's callbacks, as it assigns them to the manager; an absent one is skipped.
    const std::function<bool()>& safeToCollapse;
    const std::function<void()>& onPlacementUnsafe;
    const std::function<void()>& onHideApplied;
    const std::function<bool()>& ownIconsEaten;
    const std::function<void(const HideNotice&)>& onHideNotice;
    const std::function<void()>& onHidePressed;
    const std::function<bool()>& arrangeBeforeFirstHide;
    // Our own icons' extents for the cover; empty when the application gives none.
    std::function<std::vector<DodiRerCoverItems::OwnIcon>()> ownIcons;

    // The separator widened to hide (below 27), or back to its own length.
    std::function<void(bool widened)> setSeparatorWidened;
    // The packed cover: whether one is being made, the try itself (`done` learns whether it
    // went up), and what follows one that went up.
    std::function<bool()> tightInFlight;
    std::function<void(bool)> setTightInFlight;
    std::function<void(std::function<void(bool)> done)> collapseTight;
    std::function<void()> startSweepIfTight;
    std::function<void()> runQueuedTightRefresh;
    std::function<void()> stopPackedRetries;
    // Re-plans the shown cover, the packed one tried again; the place tags the WHY line.
    std::function<void(const char* file, int line)> replanWithPackedRetry;
    std::function<bool(const std::string& tag)> coverWorkWaitsWhileLocked;
    // The plain cover: shown for the inputs, the region it shows, the x where the front app's
    // menus end, and the bar's items it is laid over.
    std::function<CoverShowResult(const CoverPlanInputs&)> showCover;
    std::function<std::optional<CoverRegion>()> coverShownRegion;
    std::function<double()> frontmostMenusMaxX;
    std::function<const std::vector<DodiRerBarItem>&()> barItems;
    std::function<void()> refreshCache;
    std::function<void(const std::vector<std::string>& keys)> noteCovered;
    // The packed cover is shown with its layout, and the keys it covers.
    std::function<bool()> packedLayoutShowing;
    std::function<const std::vector<std::string>&()> packedCoveredKeys;
    // Offers the hidden items in the drop-down.
    std::function<void(const std::vector<std::string>& keys)> listHiddenKeys;
    // A reveal on 27: the cover goes down and clicks on drawn icons are forgotten.
    std::function<void()> lowerCoverAndForgetClicks;
    // Our icons on another display's bar, and the wait for them.
    std::function<bool()> barAwayOnOtherScreen;
    std::function<void()> waitForBarToReturn;
    std::function<void(bool)> setPlannedAway;
    std::function<bool()> launchAwayTry;
    std::function<void()> coverHiddenIconsWhileHideWaits;
    // The sweep: raised or settling, lowered, and its "nothing left" memory.
    std::function<bool()> sweepMoving;
    std::function<void(const std::string& why)> lowerSweep;
    std::function<void()> forgetNothingLeft;
    // The shield, the pile bar and the pile's reading.
    std::function<void()> cancelShieldAttempts;
    std::function<void()> freshShieldAttempt;
    std::function<void(const std::string& why)> hidePileBar;
    std::function<void(const std::string& why)> refreshPileBar;
    std::function<void(const std::string& why, std::function<void()> then)> readPileForHide;
    // The hover reveal and the hide after a manual reveal.
    std::function<void()> applyHoverReveal;
    std::function<void()> armManualAutoHide;
    std::function<void()> dropManualAutoHide;
    // Brings the armed hide back as at launch.
    std::function<void()> restoreHide;
  };

  explicit HideReveal(Needs needs);
  ~HideReveal();
  HideReveal(const HideReveal&) = delete;
  HideReveal& operator=(const HideReveal&) = delete;

  // `completion` learns whether the icons are hidden at the end.
  void collapse(bool revalidating, bool manualHide, std::function<void(bool)> completion);
  void collapseWithFill(bool revalidating);
  [[nodiscard]] std::optional<CoverPlanInputs> coverPlanInputs() const;
  bool retryHideOnStaleFrames(bool revalidating, bool manualHide);
  void scheduleTightFallbackRetry();
  [[nodiscard]] bool hideEatsOwnIcons() const;
  void reveal(int line);
  void hideLeftOfSeparator();
  void showAllIcons();
  void toggleTuckFromHotKey();
  void revalidateCollapse();
  void reapplyHideUnhiddenByRefusal(const std::string& reason);
  void emitNotice(const HideNotice& notice);
  // The pressed hide once the pile was read: arms the hide as it went, lists what it covered.
  void hideAfterPileRead();
  // 0.6 s after a hide: one that swallowed our own icons is taken back, and a user's hide stays off.
  void scheduleOwnIconPostCheck(bool revalidating);
  // The deferred re-hide shared by the temporary-reveal and revalidation paths: a quiet or
  // plain hide (as captured) without a completion, doing nothing once the hide is gone.
  [[nodiscard]] std::function<void()> deferredRehide(bool revalidating);

  // When the user last revealed the bar by hand.
  [[nodiscard]] platform::Date userRevealedAt() const { return userRevealedAt_; }
  void setUserRevealedAt(platform::Date at) { userRevealedAt_ = at; }
  // Whether other applications' icons are hidden now.
  [[nodiscard]] bool collapsed() const { return collapsed_; }
  void setCollapsedForTesting(bool collapsed) { collapsed_ = collapsed; }
  // A refusal left the armed hide off.
  [[nodiscard]] bool unhiddenByRefusal() const { return unhiddenByRefusal_; }
  void setUnhiddenByRefusal(bool unhidden) { unhiddenByRefusal_ = unhidden; }
  // A refused packed cover gave the hide up: the icons show, and the armed hide waits to return.
  void unhideAfterRefusal() {
    collapsed_ = false;
    unhiddenByRefusal_ = true;
  }
  [[nodiscard]] int noticesEmitted() const { return noticesEmitted_; }
  // A reveal lowered the sweep and lifts the cover shortly; a hide meanwhile answers false.
  [[nodiscard]] bool revealDropPending() const { return revealDropPending_; }
  void setRevealDropPendingForTesting(bool pending) { revealDropPending_ = pending; }
  // Raised by every reveal; a packed hide that sees it move while it waited for its photograph
  // gives up instead of covering the bar the user just revealed.
  [[nodiscard]] int revealCount() const { return revealCount_; }
  // The packed hide's retries, which the packed cover's refusals and re-plans also count, note
  // and time through their calls.
  HideRetries& retries() { return retries_; }
  const HideRetries& retries() const { return retries_; }
  // A manual hide's completion, kept while a stale-frame retry answers it.
  [[nodiscard]] bool manualHideCompletionKept() const { return static_cast<bool>(manualHideCompletion_); }
  void setManualHideCompletionForTesting(std::function<void(bool)> completion) {
    manualHideCompletion_ = std::move(completion);
  }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // After the packed cover answered whether it went up.
  void packedHideFollowUp(bool wentUp, bool revalidating, bool manualHide, int revealsAtStart,
                          const std::function<void(bool)>& completion);
  // The sweep came down; the cover lifts after it.
  void finishReveal();
  // Lists what the pressed hide covered, so the drop-down offers it.
  void listWhatTheHideCovered();

  Needs needs_;
  HideRetries retries_;
  platform::Date userRevealedAt_ = platform::kDistantPast;
  bool collapsed_ = false;
  bool unhiddenByRefusal_ = false;
  int noticesEmitted_ = 0;
  bool revealDropPending_ = false;
  int revealDropGeneration_ = 0;
  int revealCount_ = 0;
  std::function<void(bool)> manualHideCompletion_;
  platform::Lifetime lifetime_;
};
