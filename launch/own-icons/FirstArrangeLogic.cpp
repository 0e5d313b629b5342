/*
 * Answers, from facts the caller has gathered, whether an arrangement or a tidy hide may go ahead
 * now. The only state changed is the counters in NewAppLooks and TidyWatch, which the caller owns
 * and passes by reference. For new applications the order is noteOwners, which may open a round,
 * then mayLook before a look and recordLook after it; when recordLook says true it has already
 * closed the round and counted the arrangement.
 */
#include "launch/own-icons/FirstArrangeLogic.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace FirstArrangeLogic {

bool firstHideArranges(const FirstHideFacts& facts,
                       const std::function<std::optional<double>(double ownMinX)>& targetRightOf) {
  if (!facts.mac27 || facts.arrangedThisRun || !facts.neverHidden || facts.rehomeRunning || !facts.trusted ||
      facts.pending || !facts.ownMinX) {
    return false;
  }
  // An empty function counts as no target. A target at x 0 still counts, since only its presence
  // is asked.
  return targetRightOf && targetRightOf(*facts.ownMinX).has_value();
}

void noteOwners(NewAppLooks& looks, std::set<std::string> running) {
  // An application that quit drops out of the stored set, so its return counts as new. The move
  // has to come after this comparison.
  const bool someoneNew = std::ranges::any_of(
      running, [&](const std::string& owner) { return !looks.arrangeOwnersSeen.contains(owner); });
  if (someoneNew) {
    looks.arrangeLooksLeft = kLooksAfterNewApps;
    looks.arrangeLooksYes = 0;
  }
  looks.arrangeOwnersSeen = std::move(running);
}

bool mayLook(const NewAppLooks& looks, bool pending, double secondsSinceLaunch) {
  return looks.arrangeLooksLeft > 0 && looks.arrangesThisRun < kMaxArrangesPerRun && !pending &&
         secondsSinceLaunch >= kLaunchQuietSeconds;
}

bool recordLook(NewAppLooks& looks, bool iconsWantArrange) {
  // With 4 looks, the answers yes, no, yes, yes start an arrangement on the last one; yes, no,
  // yes, no use up the round.
  looks.arrangeLooksLeft = std::max(looks.arrangeLooksLeft - 1, 0);
  if (!iconsWantArrange) {
    looks.arrangeLooksYes = 0;
    return false;
  }
  ++looks.arrangeLooksYes;
  if (looks.arrangeLooksYes < kAgreeingLooks) return false;
  looks.arrangeLooksYes = 0;
  looks.arrangeLooksLeft = 0;
  ++looks.arrangesThisRun;
  return true;
}

bool newInstall(bool neverHidden, bool layoutStored, bool orderStored) {
  return neverHidden && !layoutStored && !orderStored;
}

bool mayStart(const StartFacts& facts) {
  return facts.pending && facts.trusted && (!facts.collapsed || facts.underHide) &&
         facts.secondsSinceLaunch >= kLaunchQuietSeconds;
}

std::optional<double> ownMinX(const std::vector<OwnIconRehomePlan::Icon>& icons) {
  // Must come first: the minimum of an empty range is undefined.
  if (icons.empty()) return std::nullopt;
  return std::ranges::min(icons, {}, &OwnIconRehomePlan::Icon::minX).minX;
}

std::vector<std::string> arrangeQueue(const std::vector<OwnIconRehomePlan::Icon>& icons,
                                      const std::vector<std::string>& remembered) {
  std::unordered_map<std::string, double> onScreen;
  std::vector<std::string> ids;
  for (const auto& icon : icons) {
    // The first icon of an id says where it stands; a second one would only move it twice.
    if (onScreen.emplace(icon.id, icon.minX).second) ids.push_back(icon.id);
  }
  const std::vector<std::string> order =
      remembered.empty() ? std::vector<std::string>(kDefaultOrder.begin(), kDefaultOrder.end()) : remembered;
  return OwnIconRehomePlan::queue(ids, order, onScreen, kControlID);
}

TidyStep tidyStep(const TidyFacts& facts) {
  if (facts.owed <= 0 || facts.triedThisRun || !facts.trusted) return TidyStep::none;
  // On 27 the arrangement comes first, and it is decided on the first re-home pass.
  if (facts.mac27 && facts.pending.value_or(true)) return TidyStep::none;
  // Tested after trust and the pending arrangement, so nothing owed is forgotten while either
  // still holds things up.
  if (facts.collapsed || facts.armed) return TidyStep::forgetOwed;
  return TidyStep::hide;
}

TidyWatchStart tidyWatchStart(const TidyWatchStartFacts& facts) {
  if (facts.mac27 || facts.watchRunning || facts.triedThisRun || facts.owed < 1) return TidyWatchStart::no;
  if (facts.armed) return TidyWatchStart::forgetOwed;
  return TidyWatchStart::start;
}

TidyWatchLook tidyWatchLook(TidyWatch& watch, bool trusted, bool safe) {
  if (!trusted) {
    watch.tidyBelow27SafeInARow = 0;
    return TidyWatchLook::wait;
  }
  ++watch.tidyBelow27Looks;
  if (safe) {
    ++watch.tidyBelow27SafeInARow;
  } else {
    watch.tidyBelow27SafeInARow = 0;
  }
  // Tested before the limit, so a second safe look in a row that is also the 30th still hides.
  if (watch.tidyBelow27SafeInARow >= kTidyWatchSafeInARow) return TidyWatchLook::hide;
  if (watch.tidyBelow27Looks < kTidyWatchMaxLooks) return TidyWatchLook::wait;
  return TidyWatchLook::giveUp;
}

}  // namespace FirstArrangeLogic
