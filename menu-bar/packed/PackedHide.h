#pragma once

#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>

class AwayWait;
class BarCensus;
class BarItemCache;
class DodiRerCoverController;
class DrawnIconRoutes;
class HideReveal;
class PackedPlanning;
class PackedRefreshes;
class PackedRefusals;
class PackedReplanning;
class ShieldWatch;
struct TightCoverGap;
namespace platform {
class StatusItem;
}

// A hide by the packed cover: the remaining icons drawn close together over a photograph of the
// bar. It plans from the bar items, has the cover photograph and show the plan, retries the
// refusals that are known to pass, and either takes the cover into use or says why not so the
// caller falls back to the plain cover. Made and owned by the manager, which passes in the
// families it plans and shows with; main thread only.
class PackedHide {
 public:
  // What the packed hide needs of the manager.
  struct Needs {
    std::function<bool()> tornDown;
    std::function<bool()> collapsed;
    // The cover while there is one, and the cover made when there is none.
    std::function<DodiRerCoverController*()> cover;
    std::function<DodiRerCoverController&()> ensureCover;
    std::function<bool()> packedLayoutShowing;
    // The chevron's status item, whose window names the screen in the log.
    std::function<platform::StatusItem*()> chevron;
    // Tells where the shown packed cover draws icons.
    std::function<void(const DodiRerTightCoverPlan::Layout&)> publishDrawnAnchors;
    std::function<void()> packingApplied;
    // The hide's reveal count (a reveal drops the run) and its last attempt's gap.
    HideReveal& hideReveal;
    const BarItemCache& cache;
    BarCensus& census;
    PackedPlanning& planning;
    PackedReplanning& replanning;
    PackedRefreshes& refreshes;
    PackedRefusals& refusals;
    DrawnIconRoutes& drawnIcons;
    ShieldWatch& shieldWatch;
    AwayWait& awayWait;
  };

  explicit PackedHide(Needs needs);
  ~PackedHide();
  PackedHide(const PackedHide&) = delete;
  PackedHide& operator=(const PackedHide&) = delete;

  // Tries the packed cover; `done` learns whether it went up.
  void collapseTight(std::function<void(bool)> done);

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // What one packed hide keeps between its waits.
  struct Run;
  using RunRef = std::shared_ptr<Run>;
  // Which step a show's answer returns to.
  enum class ShowStep { transient, adopting };

  // The steps of one run, in the order a run takes them.
  void askForPlan(const RunRef& run);
  void retryWithoutPlan(const RunRef& run);
  void show(const RunRef& run, bool adoptUnlisted, ShowStep next);
  void retryTransient(const RunRef& run);
  void tryAdopting(const RunRef& run);
  void finish(const RunRef& run);
  void applied(const RunRef& run, DodiRerCoverController& cover, const DodiRerTightCoverPlan::Layout& layout);
  void refused(const RunRef& run, const TightCoverGap& gap);
  void giveUp(const RunRef& run);
  void dropAfterReveal(const RunRef& run);
  // Whether a wait was overtaken: torn down or revealed. Answers for the run when it was.
  [[nodiscard]] bool overtakenBeforeShow(const RunRef& run);
  // After every wait: a reveal drops the run, and a run that may not go on ends.
  [[nodiscard]] bool endedByWait(const RunRef& run);
  [[nodiscard]] bool revealedMeanwhile(const Run& run) const;
  [[nodiscard]] bool coverStillRemembered(const Run& run) const;
  [[nodiscard]] bool mayGoOn(const Run& run) const;

  Needs needs_;
  platform::Lifetime lifetime_;
};
