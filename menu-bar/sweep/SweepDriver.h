#pragma once

#include "menu-bar/manager/ClickWatch.h"
#include "platform/EventMonitor.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakRef.h"
#include "platform/Workspace.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DodiRerSweep;
class PileReading;
class SweepRuns;

// Driving the sweep spacer on macOS 27: the spacer itself, its callbacks and their answers, what
// follows a settled run, the retries of a refused run, the re-sweeps after an opening, a launch
// or a quit, and pressing the system's overflow open. Made and owned by the manager, which passes
// in what the sweep needs of the hide, the cover, the pile and the bar; main thread only.
class SweepDriver {
 public:
  // What the driver needs of the manager.
  struct Needs {
    SweepRuns& runs;
    // The pile's reading: what the last one suggested, and the read under the packed cover.
    PileReading& pileReading;
    pid_t ownPID = 0;
    std::function<bool()> mac27;
    // The left edge of each of our icons on the bar.
    std::function<std::vector<double>()> ownIconMinXs;
    std::function<std::set<std::string>()> ownItemsShowing;
    std::function<bool(const std::string&)> closeApplePile;
    // Puts the shield over the system's arrow while hidden; whether it went up.
    std::function<bool()> shieldChevron;
    std::function<void()> barMoved;
    std::function<bool()> collapsed;
    std::function<bool()> packedLayoutShowing;
    std::function<void()> startSweepIfTight;
    // The cover's and the packed picture's follow-ups once a run settled.
    std::function<void()> afterSettledRun;
  };

  explicit SweepDriver(Needs needs);
  ~SweepDriver();
  SweepDriver(const SweepDriver&) = delete;
  SweepDriver& operator=(const SweepDriver&) = delete;

  // Makes the spacer with its callbacks.
  void setUpSweep();
  // The spacer; null until it is made, and below macOS 27 it never is. Others read and lower it.
  [[nodiscard]] DodiRerSweep* spacer() const { return spacer_.get(); }
  // Puts in a test's own spacer (or none) and hands back the one it replaces.
  std::unique_ptr<DodiRerSweep> setSpacerForTesting(std::unique_ptr<DodiRerSweep> spacer);
  // The watch of the running applications that looks for new icons to sweep.
  void watchRunningApps();
  // The global mouse-down monitor; `clicked` runs on every click in another application.
  void watchBarClicks(std::function<void()> clicked);
  [[nodiscard]] bool watchesBarClicks() const { return activeBarClickMonitor_.has_value(); }
  [[nodiscard]] bool watchesRunningApps() const { return runningAppsWatch_ != nullptr; }

  // Where the menus of the frontmost application (other than us) end; 0 when unknown.
  [[nodiscard]] double frontmostMenusMaxX() const;
  void sweepSettled();
  void watchRunningAppsForIconsToSweep();
  // Arms the re-sweep after an item was opened: the next mouse-up in another application, or
  // the first 10 s deadline of any arming to pass while armed, starts the sweep again.
  void armResweep();
  void clearResweep();
  [[nodiscard]] bool resweepArmed() const { return resweepWatch_.armed(); }
  ClickWatch& resweepWatch() { return resweepWatch_; }
  // Presses the overflow control open; whether it was asked to open.
  bool openApplePileIfClosed();
  // Our icons stopped moving: drops the cap and, when a run was open, looks for a sweep again.
  void ownIconsMoved();

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void scheduleSweepRetryIfRefused();

  // Declared first so that it dies last, after the rest of the driver, as it did when the
  // manager held it.
  std::unique_ptr<DodiRerSweep> spacer_;
  Needs needs_;
  ClickWatch resweepWatch_;
  std::optional<platform::EventMonitor::Token> activeBarClickMonitor_;
  std::unique_ptr<platform::RunningApplicationsObservation> runningAppsWatch_;
  platform::Lifetime lifetime_;
};
