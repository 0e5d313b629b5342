#pragma once

#include "platform/Geometry.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class StatusItem;
}  // namespace platform

// The invisible spacer that pushes other applications' items left of the program's icons into
// the system's overflow (macOS 27 only), and eleven far spacers that do the same on the other
// displays' bars. The spacer is seated by writing its preferred position and reading where it
// landed, then lengthened until the items left of it overflow. Main thread only; every delayed
// step carries the run's generation, so `up` and `down` drop whatever is still pending.
//
// The steps live in three files: DodiRerSweep.cpp (runs, seating, memory, lowering),
// DodiRerSweepFar.cpp (far spacers) and DodiRerSweepSearch.cpp (the length search).
class DodiRerSweep {
 public:
  static constexpr const char* kSweepBase = "DodiRerManager.sweep";
  static constexpr const char* kFarBase = "DodiRerManager.sweepFar";
  static constexpr const char* kFoundPrefix = "DodiRerManager.sweepFound.";
  static constexpr const char* kNoPushPrefix = "DodiRerManager.sweepNoPush.";
  static constexpr platform::Date kDistantPast = -std::numeric_limits<double>::infinity();

  // Makes the spacer and the far spacers, hidden at length 0.
  DodiRerSweep();
  ~DodiRerSweep();
  DodiRerSweep(const DodiRerSweep&) = delete;
  DodiRerSweep& operator=(const DodiRerSweep&) = delete;

  // Starts a run unless one is in progress or the sweep is up.
  void up();
  // Lowers everything and drops every pending step; logs "SWEEP down  reason " + why only when
  // something was raised or searching.
  void down(const std::string& reason);
  // A display came, went or changed while up: keeps or re-seats the far spacers.
  void screensChanged();

  // What the manager tells the sweep; each answers its neutral value until replaced.
  std::function<std::optional<double>()> ownMinX = [] { return std::optional<double>(); };
  std::function<std::optional<platform::Rect>()> chevronFrame = [] { return std::optional<platform::Rect>(); };
  std::function<std::set<std::string>()> ownItemsShowing = [] { return std::set<std::string>(); };
  std::function<std::optional<int>(double)> mainBarItemsLeft = [](double) { return std::optional<int>(); };
  std::function<std::string(double, double)> mainBarItemsBetween = [](double, double) { return std::string("?"); };
  std::function<std::optional<double>()> notchRightX = [] { return std::optional<double>(); };
  std::function<bool()> shieldChevron = [] { return false; };
  std::function<bool()> closeApplePile = [] { return false; };
  std::function<void()> onSettled = [] {};
  std::function<void()> reSweep = [] {};
  std::function<void()> barMoved = [] {};

  // What the rest of the program reads of a run.
  // A step of the length search is moving items.
  [[nodiscard]] bool isSettling() const { return state_.isSettling; }
  // The spacer stands and holds other applications' icons in the system's overflow.
  [[nodiscard]] bool isUp() const { return state_.isUp; }
  [[nodiscard]] bool lastRunRefused() const { return state_.lastRunRefused; }
  // The length cap the far spacers on other displays impose, when they do.
  [[nodiscard]] std::optional<double> farCap() const { return state_.farCap; }
  // The spacer's status item; its button's window gives the spacer's left edge.
  [[nodiscard]] platform::StatusItem* item() const { return state_.item.get(); }
  // A run found nothing to sweep: it counts as not refused.
  void clearLastRunRefused() { state_.lastRunRefused = false; }

  // The width of the spacer's screen (else the main screen's), truncated; 0 without a screen.
  int screenKey() const;
  // That screen has a notch.
  bool mainHasNotch() const;

  // The own items' preferred positions by base name; values that are not finite numbers are left out.
  static std::map<std::string, double> readSlots();
  // The positions of the items named in `showing`, or of all when it is empty.
  static std::vector<double> floorSlots(const std::map<std::string, double>& slots, const std::set<std::string>& showing);

  // The steps of a run; the manager only uses the four operations above.
  void after(double delay, int generation, std::function<void()> work);
  void waitForStableOwnIcons(int generation, std::optional<double> previous, int tries);
  double startPlacement(std::optional<double> lastGood, double target) const;
  void remember(double placement, double target);
  void place(double placement, double target, int generation);
  void read(double placement, double target, int generation);
  void noteSlotChanges();
  void finishSettling();
  void refuse(const std::string& text);

  // Far spacers.
  void farUp(int generation, std::function<void()> then);
  void farDown();
  void seatFar(double placement, const std::vector<double>& lengths, std::optional<std::set<int>> only, int generation,
               std::function<void()> then);
  void farKeptOrSeated(int looksLeft);
  void farOnly(double cap, const std::string& why, int generation);
  std::vector<platform::Screen> otherScreens() const;
  double otherScreensRoom(double keeping) const;

  // The length search.
  void takeWidth(const platform::Rect& against, double placement, double target, int generation,
                 std::optional<double> fittedPush);
  void settle(std::optional<std::vector<double>> previous, int tries, int generation, int shortenings,
              std::optional<double> fits, std::optional<double> tooLong);
  void pushOut(double target, int generation);
  void push(double length, int tries, double target, int generation, std::optional<double> tooShort,
            std::optional<double> tooLong);
  void upAtFit(double length, const std::string& why, double target, int generation);
  void checkFit(double length, const std::string& why, double target, std::optional<double> menusBefore, int looks,
                int generation);

  const platform::Lifetime& lifetime() const { return lifetime_; }

 private:
  // The item's window frame while it is shown and has a window.
  static std::optional<platform::Rect> shownFrame(const platform::StatusItem* spacer);
  std::optional<platform::Screen> spacerScreen() const;
  void checkFar(double placement, const std::vector<double>& lengths, const std::optional<std::set<int>>& only,
                int generation, std::function<void()> then);
  std::string farDescriptions() const;
  std::string farShapes() const;
  void settleShield(const std::optional<platform::Rect>& spacer, const std::optional<platform::Rect>& arrow,
                    int generation);
  void giveUpPush(const std::string& reason, double length, bool atIcons, double target, int generation,
                  std::optional<double> tooShort);
  std::string noPushKey() const;
  // A stored pair of finite numbers; anything else was not written by us and counts as absent.
  static std::optional<std::vector<double>> storedPair(const std::string& key);

  // A run's state, its spacers and what it remembers between runs; the steps keep it.
  struct State {
    bool isSettling = false;
    bool isUp = false;
    bool lastRunRefused = false;
    std::unique_ptr<platform::StatusItem> item;
    std::vector<std::unique_ptr<platform::StatusItem>> farItems;
    int generation = 0;
    std::optional<double> lastGood;
    int attempts = 0;
    std::vector<double> history;
    std::optional<double> leftOf;
    std::optional<double> rightOf;
    bool renamedThisRun = false;
    std::map<std::string, double> slotSnapshot;
    std::map<int, double> fittedRooms;
    std::optional<double> farCap;
    bool farSeatAfterScreenChange = false;
    bool screensChangedWhileSettling = false;
    platform::Date screensChangedAt = kDistantPast;
    platform::Date farSeatStartedAt = kDistantPast;
    platform::Date lastRefusedFarSearch = kDistantPast;
    bool staleFitSearched = false;
  };

 public:
  // The steps' tests set up and read the state they start from.
  State& stateForTesting() { return state_; }
  [[nodiscard]] const State& stateForTesting() const { return state_; }

 private:
  State state_;
  platform::Lifetime lifetime_;
};
