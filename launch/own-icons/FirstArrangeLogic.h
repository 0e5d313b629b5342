#pragma once

#include "menu-bar/own-icons/OwnIconRehomePlan.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// When the application arranges its own status items once (on a new install, before the first
// hide, after new applications put an icon right of ours) and when it carries out the hide the
// welcome's tidy button asked for. Values in, values out; the delegate reads the bar and the
// defaults and acts on the answers.
namespace FirstArrangeLogic {

// Our items leftmost first, as the placement seeds them; used while no order is remembered.
inline constexpr std::array<const char*, 7> kDefaultOrder = {
    "Tarnfold.folders", "Tarnfold.apps",  "Tarnfold.gmail", "Tarnfold.clipboard",
    "Tarnfold.notes",   "Tarnfold.usage", "Tarnfold.hub",
};
inline constexpr const char* kControlID = "DodiRerManager.control";

// Right after launch the system is still seating every item; nothing is arranged then.
inline constexpr double kLaunchQuietSeconds = 8;
// Looks taken after the running applications changed, and how many must agree in a row.
inline constexpr int kLooksAfterNewApps = 4;
inline constexpr int kAgreeingLooks = 2;
// New applications start at most this many arrangements per run.
inline constexpr int kMaxArrangesPerRun = 2;
// Tidy hides owed after the welcome's button or a first hide turned into an arrangement.
inline constexpr std::int64_t kTidyHidesOwed = 3;
// The watch before macOS 27: one look a second, at most 30, two safe looks in a row hide.
inline constexpr double kTidyWatchInterval = 1;
inline constexpr int kTidyWatchMaxLooks = 30;
inline constexpr int kTidyWatchSafeInARow = 2;

// --- The first hide ---
struct FirstHideFacts {
  bool mac27 = false;
  bool arrangedThisRun = false;  // the first hide already became an arrangement in this run
  bool neverHidden = false;
  bool rehomeRunning = false;
  bool trusted = false;
  bool pending = false;          // an arrangement is already due
  std::optional<double> ownMinX;  // the left edge of our buttons on the bar
};
// Whether the first hide waits for an arrangement: the seven facts hold and someone else's icon
// stands right of our icons. `targetRightOf` reads the bar, so it is asked only when the rest holds.
[[nodiscard]] bool firstHideArranges(const FirstHideFacts& facts,
                                     const std::function<std::optional<double>(double ownMinX)>& targetRightOf);

// --- New applications ---
// What the delegate keeps between passes about the running applications.
struct NewAppLooks {
  std::set<std::string> arrangeOwnersSeen;
  int arrangeLooksLeft = 0;
  int arrangeLooksYes = 0;
  int arrangesThisRun = 0;
  friend bool operator==(const NewAppLooks&, const NewAppLooks&) = default;
};
// Stores the running applications; any not seen at the last look opens a fresh round of looks.
void noteOwners(NewAppLooks& looks, std::set<std::string> running);
// Whether this pass may look at the bar.
[[nodiscard]] bool mayLook(const NewAppLooks& looks, bool pending, double secondsSinceLaunch);
// Counts one look with the manager's answer; true when two looks in a row agreed, which starts
// an arrangement (and ends the round).
bool recordLook(NewAppLooks& looks, bool iconsWantArrange);

// --- Starting the arrangement ---
// The pending flag decided on the first pass: a copy that never hid and remembers nothing.
[[nodiscard]] bool newInstall(bool neverHidden, bool layoutStored, bool orderStored);
struct StartFacts {
  bool pending = false;
  bool trusted = false;
  bool collapsed = false;
  bool underHide = false;  // the arrangement came from new applications and may run under a hide
  double secondsSinceLaunch = 0;
};
[[nodiscard]] bool mayStart(const StartFacts& facts);
// The smallest left edge of the icons; none without icons.
[[nodiscard]] std::optional<double> ownMinX(const std::vector<OwnIconRehomePlan::Icon>& icons);
// The order our icons are placed in: the one that belongs furthest right first, the chevron
// last. `remembered` is the learned order (leftmost first); the seeds' order stands in while it
// is empty. Each id once.
[[nodiscard]] std::vector<std::string> arrangeQueue(const std::vector<OwnIconRehomePlan::Icon>& icons,
                                                    const std::vector<std::string>& remembered);

// --- The tidy hide ---
struct TidyFacts {
  std::int64_t owed = 0;  // "Welcome.tidyPressed", 0 when absent
  bool triedThisRun = false;
  bool trusted = false;
  bool mac27 = false;
  std::optional<bool> pending;  // none while never decided
  bool collapsed = false;
  bool armed = false;  // the user's hide is set up
};
enum class TidyStep {
  none,
  forgetOwed,  // the bar is hidden already: nothing is owed any more
  hide,
};
[[nodiscard]] TidyStep tidyStep(const TidyFacts& facts);

// --- The tidy watch before macOS 27 ---
struct TidyWatchStartFacts {
  bool mac27 = false;
  bool watchRunning = false;
  bool triedThisRun = false;
  std::int64_t owed = 0;
  bool armed = false;
};
enum class TidyWatchStart { no, forgetOwed, start };
[[nodiscard]] TidyWatchStart tidyWatchStart(const TidyWatchStartFacts& facts);

struct TidyWatch {
  int tidyBelow27Looks = 0;
  int tidyBelow27SafeInARow = 0;
  friend bool operator==(const TidyWatch&, const TidyWatch&) = default;
};
enum class TidyWatchLook {
  wait,
  hide,    // two safe looks in a row
  giveUp,  // 30 looks without two safe in a row
};
// One tick. Without trust the look does not count and the safe streak starts again.
TidyWatchLook tidyWatchLook(TidyWatch& watch, bool trusted, bool safe);

}  // namespace FirstArrangeLogic
