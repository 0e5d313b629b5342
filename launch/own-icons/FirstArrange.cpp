/*
 * Decides when our icons should be moved right of everyone else's and when the hide owed after the
 * welcome is carried out. The first hide and newly seen applications only mark the arrangement as
 * pending; startFirstArrangeIfWanted later turns the mark into a target and a queue for the
 * re-home. The pending mark and the count of owed hides are stored in the defaults and so outlive
 * the run, while the other counters and flags last only for this object. The owed hide goes
 * through tidyAfterWelcomeIfDue, which the watch below macOS 27 also calls when its looks are
 * satisfied.
 */
#include "launch/own-icons/FirstArrange.h"

#include "app/DodiRerDiag.h"
#include "launch/own-icons/FirstArrangeLogic.h"
#include "launch/own-icons/OwnIconLayoutLogic.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Manager = DodiRerManagerController;

constexpr const char* kPendingKey = "Tarnfold.firstArrangePending";
using OwnIconLayoutLogic::kFullLayoutKey;
using OwnIconLayoutLogic::kOwnIconOrderKey;

platform::Defaults& defaults() { return platform::Defaults::standard(); }

bool trusted() { return platform::Accessibility::isProcessTrusted(); }

// A list of strings from our own memory; anything of another shape reads as nothing stored.
std::optional<std::vector<std::string>> storedStrings(const char* key) {
  return OwnIconLayoutLogic::storedStringList(defaults().object(key));
}

// An absent key reads as false here, while startFirstArrangeIfWanted treats absent as not yet
// decided.
bool pendingIsTrue() { return defaults().boolean(kPendingKey).value_or(false); }

bool hideArmed() { return defaults().boolean(HideSettings::kArmedKey).value_or(false); }

std::int64_t tidyHidesOwed() { return defaults().integer(HideSettings::kTidyPressedKey).value_or(0); }

std::set<std::string> runningBundleIdentifiers() {
  std::set<std::string> owners;
  for (const auto& app : platform::Workspace::runningApplications()) {
    // Applications without a bundle identifier are left out, since there is no stable name to
    // remember them by.
    if (app.bundleIdentifier) owners.insert(*app.bundleIdentifier);
  }
  return owners;
}

}  // namespace

FirstArrange::FirstArrange(Needs needs) : needs_(std::move(needs)) {}

FirstArrange::~FirstArrange() = default;

void FirstArrange::stopTidyWatch() {
  if (tidyBelow27Timer_) tidyBelow27Timer_->invalidate();
}

bool FirstArrange::arrangeBeforeFirstHideIfWanted(DodiRerManagerController& manager) {
  std::optional<double> ownMinX;
  // The left edge of our leftmost button: 900, 860 and 880 give 860. It stays empty when we have
  // no button on the bar.
  for (const auto& own : needs_.ownedButtonFrames()) ownMinX = std::min(ownMinX.value_or(own.frame.minX()), own.frame.minX());
  const FirstArrangeLogic::FirstHideFacts facts{
      .mac27 = Manager::isMac27(),
      .arrangedThisRun = firstHideArrangedThisRun_,
      .neverHidden = HideSettings::neverHidden(),
      .rehomeRunning = needs_.rehome.running(),
      .trusted = trusted(),
      .pending = pendingIsTrue(),
      .ownMinX = ownMinX,
  };
  // The target is passed as a function, so the manager is asked for it only if the decision calls
  // it.
  if (!FirstArrangeLogic::firstHideArranges(
          facts, [&](double x) { return manager.ownIconArrangement().firstArrangeTarget(x); })) {
    return false;
  }
  firstHideArrangedThisRun_ = true;
  // The hide that was asked for has become an arrangement, so the tidy hide is owed again and may
  // be tried in this run.
  tidyTriedThisRun_ = false;
  defaults().set(kPendingKey, true);
  defaults().set(HideSettings::kTidyPressedKey, FirstArrangeLogic::kTidyHidesOwed);
  DodiRerDiag::line(
      "REHOME the first Hide on a copy that never hid, someone else's icon sits right of ours - arranging first");
  return true;
}

void FirstArrange::noteIconsWantingArrange(const std::vector<OwnIconRehomePlan::Icon>& icons,
                                          DodiRerManagerController& manager) {
  if (!Manager::isMac27()) return;
  // The logic works on a copy of the four counters, and keep writes the result back to the
  // members.
  FirstArrangeLogic::NewAppLooks looks{arrangeOwnersSeen_, arrangeLooksLeft_, arrangeLooksYes_, arrangesThisRun_};
  const auto keep = [this](const FirstArrangeLogic::NewAppLooks& kept) {
    arrangeOwnersSeen_ = kept.arrangeOwnersSeen;
    arrangeLooksLeft_ = kept.arrangeLooksLeft;
    arrangeLooksYes_ = kept.arrangeLooksYes;
    arrangesThisRun_ = kept.arrangesThisRun;
  };
  FirstArrangeLogic::noteOwners(looks, runningBundleIdentifiers());
  // Kept before the early return, so the applications just seen are not taken for new ones at the
  // next call.
  keep(looks);
  if (!FirstArrangeLogic::mayLook(looks, pendingIsTrue(), platform::Clock::now() - needs_.rehome.launchedAt())) return;
  const std::optional<double> ownMinX = FirstArrangeLogic::ownMinX(icons);
  if (!ownMinX) return;
  // With no stored layout, the manager gets an empty list.
  const bool wants = manager.ownIconArrangement().iconsWantArrange(
      *ownMinX, storedStrings(kFullLayoutKey).value_or(std::vector<std::string>{}));
  const bool arrange = FirstArrangeLogic::recordLook(looks, wants);
  // Kept whatever the answer, because the looks left and the agreeing looks must carry over to the
  // next call.
  keep(looks);
  if (!arrange) return;
  // Only marks the work: startFirstArrangeIfWanted passes this flag to the start test along with
  // the collapsed state.
  arrangeUnderHide_ = true;
  defaults().set(kPendingKey, true);
  DodiRerDiag::line(
      "REHOME someone else's icon sits right of ours on a layout with none - arranging as on a new install");
}

bool FirstArrange::startFirstArrangeIfWanted(const std::vector<OwnStatusItem>& items,
                                            const std::vector<OwnIconRehomePlan::Icon>& icons,
                                            DodiRerManagerController& manager) {
  if (!Manager::isMac27()) return false;
  std::optional<bool> pending = defaults().boolean(kPendingKey);
  // Decided once and stored. Later runs read the answer back, so a copy that has since hidden or
  // saved a layout is not judged anew.
  if (!pending) {
    pending = FirstArrangeLogic::newInstall(HideSettings::neverHidden(), storedStrings(kFullLayoutKey).has_value(),
                                            storedStrings(kOwnIconOrderKey).has_value());
    defaults().set(kPendingKey, *pending);
  }
  const FirstArrangeLogic::StartFacts facts{
      .pending = *pending,
      .trusted = trusted(),
      .collapsed = manager.collapsed(),
      .underHide = arrangeUnderHide_,
      .secondsSinceLaunch = platform::Clock::now() - needs_.rehome.launchedAt(),
  };
  if (!FirstArrangeLogic::mayStart(facts)) return false;
  const std::optional<double> ownMinX = FirstArrangeLogic::ownMinX(icons);
  // With no own icon to measure, the mark stays pending for a later pass.
  if (!ownMinX) return false;
  const std::optional<double> target = manager.ownIconArrangement().firstArrangeTarget(*ownMinX);
  if (!target) {
    // Nothing needs moving, so the mark is settled as false rather than left pending.
    defaults().set(kPendingKey, false);
    DodiRerDiag::line("REHOME first arrange: no one else's icon sits right of ours");
    return false;
  }

  std::vector<OwnStatusItem> pairs;
  std::vector<std::string> ids;
  for (const std::string& id :
       FirstArrangeLogic::arrangeQueue(icons, storedStrings(kOwnIconOrderKey).value_or(std::vector<std::string>{}))) {
    const auto item = std::ranges::find(items, id, &OwnStatusItem::id);
    // The queue holds only identifiers. One with no matching status item, or with an empty one, is
    // skipped so that the re-home gets no item it cannot move.
    if (item == items.end() || !item->item) continue;
    pairs.push_back(*item);
    ids.push_back(id);
  }
  DodiRerDiag::line("REHOME first arrange: our icons go right of everyone else's, up to " +
                    PrintedPayload::measure(*target) + ": " + PrintedPayload::names(ids));
  // The pending mark is still true at this point; starting the run does not clear it.
  needs_.rehome.startFirstArrange(*target, std::move(pairs), manager);
  return true;
}

bool FirstArrange::tidyAfterWelcomeIfDue(DodiRerManagerController& manager) {
  const std::int64_t owed = tidyHidesOwed();
  const FirstArrangeLogic::TidyFacts facts{
      .owed = owed,
      .triedThisRun = tidyTriedThisRun_,
      .trusted = trusted(),
      .mac27 = Manager::isMac27(),
      .pending = defaults().boolean(kPendingKey),
      .collapsed = manager.collapsed(),
      .armed = hideArmed(),
  };
  switch (FirstArrangeLogic::tidyStep(facts)) {
    case FirstArrangeLogic::TidyStep::none:
      return false;
    case FirstArrangeLogic::TidyStep::forgetOwed:
      defaults().remove(HideSettings::kTidyPressedKey);
      return false;
    case FirstArrangeLogic::TidyStep::hide:
      break;
  }
  // Both marks are written before the hide. If that hide turns into a first arrangement,
  // arrangeBeforeFirstHideIfWanted clears the flag and sets the owed count afresh, and writing
  // them afterwards would undo that.
  tidyTriedThisRun_ = true;
  defaults().set(HideSettings::kTidyPressedKey, owed - 1);
  // The user's own Hide path, first-hide check included.
  manager.hideLeftOfSeparator();
  return true;
}

void FirstArrange::startTidyBelow27WatchIfDue() {
  const FirstArrangeLogic::TidyWatchStartFacts facts{
      .mac27 = Manager::isMac27(),
      .watchRunning = tidyBelow27Timer_ != nullptr,
      .triedThisRun = tidyTriedThisRun_,
      .owed = tidyHidesOwed(),
      .armed = hideArmed(),
  };
  switch (FirstArrangeLogic::tidyWatchStart(facts)) {
    case FirstArrangeLogic::TidyWatchStart::no:
      return;
    case FirstArrangeLogic::TidyWatchStart::forgetOwed:
      defaults().remove(HideSettings::kTidyPressedKey);
      return;
    case FirstArrangeLogic::TidyWatchStart::start:
      break;
  }
  // Each watch starts its own count, so safe looks from an earlier watch do not carry over.
  tidyBelow27Looks_ = 0;
  tidyBelow27SafeInARow_ = 0;
  tidyBelow27Timer_ = platform::Timer::scheduled(
      FirstArrangeLogic::kTidyWatchInterval, true, [weak = platform::WeakRef<FirstArrange>(this)](platform::Timer& timer) {
        FirstArrange* self = weak.get();
        // Nobody is left to hide for.
        if (!self) {
          timer.invalidate();
          return;
        }
        self->tidyBelow27Look();
      });
}

void FirstArrange::tidyBelow27Look() {
  const bool isTrusted = trusted();
  FirstArrangeLogic::TidyWatch watch{tidyBelow27Looks_, tidyBelow27SafeInARow_};
  // safeToCollapse is asked only when the process is trusted; otherwise the look counts as not
  // safe.
  const FirstArrangeLogic::TidyWatchLook look =
      FirstArrangeLogic::tidyWatchLook(watch, isTrusted, isTrusted && needs_.safeToCollapse());
  // Stored before the wait return, since the next firing continues from these counts.
  tidyBelow27Looks_ = watch.tidyBelow27Looks;
  tidyBelow27SafeInARow_ = watch.tidyBelow27SafeInARow;
  if (look == FirstArrangeLogic::TidyWatchLook::wait) return;
  // The watch ends before the hide runs, so no further look can start a second one.
  if (tidyBelow27Timer_) tidyBelow27Timer_->invalidate();
  tidyBelow27Timer_.reset();
  if (look == FirstArrangeLogic::TidyWatchLook::giveUp) {
    // The owed hide stays: a later start of the watch or the next launch tries again.
    DodiRerDiag::line(
        "WELCOME Tidy My Menu Bar waits for the next launch - Quorvel's icons are not all right of the \u2502");
    return;
  }
  // The decision is made again from fresh facts, so this call may still end without a hide.
  tidyAfterWelcomeIfDue(needs_.ensureManager());
}
