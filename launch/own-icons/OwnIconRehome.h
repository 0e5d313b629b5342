#pragma once

#include "launch/OwnStatusItem.h"
#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DodiRerManagerController;
class OwnIconLayoutMemory;
namespace platform {
class StatusButton;
class StatusItem;
class Timer;
}  // namespace platform

// Putting our icons back beside each other on macOS 27, one at a time: the 5 s watch, the check
// that finds piled, cut-off or misordered icons, and the run that re-seats one item per step
// (a first arrangement is such a run, placing our icons from a target leftwards). Made and
// owned by the application delegate, which passes in what the re-home needs of it; main thread
// only.
class OwnIconRehome {
 public:
  struct Needs {
    // The hide manager, when it was made.
    std::function<DodiRerManagerController*()> manager;
    // Our visible items, in a fixed order, the chevron first.
    std::function<std::vector<OwnStatusItem>()> ownStatusItems;
    // The frames of the given own items, in order.
    std::function<std::vector<OwnIconRehomePlan::Icon>(const std::vector<OwnStatusItem>&)> icons;
    // The preferred position the system would use for our item `id` now.
    std::function<double(const std::string& id)> placementNow;
    // When the screen set last really changed.
    std::function<platform::Date()> lastRealScreenChange;
    // Test drags from the diagnostics folder are moving items.
    std::function<bool()> testDragsRunning;
    // The diagnostics folder's request watch starts with this watch.
    std::function<void()> startRequestWatch;
    // What is learned of the user's arrangement when the bar is quiet.
    OwnIconLayoutMemory& layoutMemory;
    // A first arrangement or a tidy hide takes precedence over a check; true when one started.
    std::function<bool(const std::vector<OwnStatusItem>&, const std::vector<OwnIconRehomePlan::Icon>&,
                       DodiRerManagerController&)>
        firstArrangeOrTidy;
    // A first arrangement ended: it no longer waits under the hide.
    std::function<void()> firstArrangeFinished;
  };

  explicit OwnIconRehome(Needs needs);
  ~OwnIconRehome();
  OwnIconRehome(const OwnIconRehome&) = delete;
  OwnIconRehome& operator=(const OwnIconRehome&) = delete;

  // Starts the 5 s watch once (macOS 27), with the diagnostics folder's request watch.
  void startWatch();
  // Ends the watch.
  void stopWatch();
  // One check `after` seconds from now, unless one is pending; starts the watch.
  void scheduleCheck(platform::TimeInterval after, bool readChevron);
  // Looks for piled, cut-off or misordered icons and starts a run after two looks agree.
  void check(bool readChevron);
  // A first arrangement: the queued items go left of `target`, one by one.
  void startFirstArrange(double target, std::vector<OwnStatusItem> queue, DodiRerManagerController& manager);
  // Moves the queue's first item and, through its landing check, the rest.
  void next(std::vector<OwnStatusItem> queue, std::set<std::string> anchors);
  void finished(const std::string& reason);
  // The screen set changed: a run under way measured on the screens that went away.
  void screensChanged();

  [[nodiscard]] bool running() const { return running_; }
  // The screen set changed while a run was moving items.
  [[nodiscard]] bool abandoned() const { return abandoned_; }
  [[nodiscard]] platform::Date launchedAt() const { return launchedAt_; }
  // The target set found by the last check, waiting to be found again before a run starts.
  [[nodiscard]] const std::set<std::string>& stackSeen() const { return stackSeen_; }
  // Runs started plus refusals since launch; checks stop once it passes 5.
  [[nodiscard]] int runs() const { return runs_; }
  [[nodiscard]] bool splitLogged() const { return splitLogged_; }
  [[nodiscard]] bool awayLogged() const { return awayLogged_; }
  // Set only while a first arrange runs: it places our icons from this x leftwards.
  [[nodiscard]] const std::optional<double>& firstTarget() const { return firstTarget_; }
  // A delayed check is pending.
  [[nodiscard]] bool checkPending() const { return checkPending_; }

  // Seams for tests that start from a run, a look or a launch in a given state.
  void setRunningForTesting(bool running) { running_ = running; }
  void setAbandonedForTesting(bool abandoned) { abandoned_ = abandoned; }
  void setLaunchedAtForTesting(platform::Date at) { launchedAt_ = at; }
  void setStackSeenForTesting(std::set<std::string> seen) { stackSeen_ = std::move(seen); }
  void setRunsForTesting(int runs) { runs_ = runs; }
  void setFirstTargetForTesting(std::optional<double> target) { firstTarget_ = target; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // One landing check of a run: where the item went, the search's next step, what follows.
  // The moving item is held through its button, so one taken off the bar meanwhile reads as gone.
  void checkLanding(const std::string& id, platform::WeakRef<platform::StatusButton> moving, double placement,
                    OwnIconRehomePlan::Search search, std::vector<OwnStatusItem> rest, std::set<std::string> anchors);
  std::optional<double> neighbourTarget(const std::string& id, const std::vector<OwnIconRehomePlan::Icon>& icons,
                                        const std::set<std::string>& anchors);
  std::optional<double> foreignMinX(const std::string& key, double rightOfX);
  // Our visible item `id` as it is now; null once it is gone or hidden.
  platform::StatusItem* liveItem(const std::string& id) const;

  Needs needs_;
  bool running_ = false;
  bool abandoned_ = false;
  platform::Date launchedAt_ = 0;
  std::set<std::string> stackSeen_;
  // The target set last written to the diagnostics log.
  std::set<std::string> loggedStack_;
  int runs_ = 0;
  bool splitLogged_ = false;
  bool awayLogged_ = false;
  // Each item renamed in a run, with its generation before that, for putting a refused one back.
  std::map<std::string, std::int64_t> oldGeneration_;
  std::optional<double> firstTarget_;
  std::optional<double> lastPlaced_;
  bool checkPending_ = false;
  std::shared_ptr<platform::Timer> watchTimer_;
  platform::Lifetime lifetime_;
};
