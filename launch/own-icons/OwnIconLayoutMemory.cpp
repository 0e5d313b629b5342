/*
 * Learns the user's arrangement in two forms and writes each to the standard defaults once a later
 * look confirms it. learnOwnIconOrder compares two passes; learnFullLayout reads the bar through
 * currentFullLayout, merges the reading with the stored layout and waits for the result to hold.
 * Unconfirmed sightings live only in this object, so a new start of the program begins them again.
 */
#include "launch/own-icons/OwnIconLayoutMemory.h"

#include "app/DodiRerDiag.h"
#include "launch/own-icons/OwnIconLayoutLogic.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

// In seconds. An unmoved arrangement is read again after more than 120, any other after 10 at the
// earliest.
constexpr platform::TimeInterval kLayoutFreshFor = 120;
constexpr platform::TimeInterval kLayoutReadEvery = 10;
constexpr platform::TimeInterval kLayoutConfirmAfter = 20;
constexpr platform::TimeInterval kLayoutCacheAge = 5;

std::vector<std::string> stored(const char* key) {
  return OwnIconLayoutLogic::stringList(platform::Defaults::standard().object(key));
}

void store(const char* key, const std::vector<std::string>& list) {
  platform::ValueArray values(list.begin(), list.end());
  platform::Defaults::standard().set(key, platform::Value(std::move(values)));
}

}  // namespace

OwnIconLayoutMemory::OwnIconLayoutMemory(Needs needs) : needs_(std::move(needs)) {}

OwnIconLayoutMemory::~OwnIconLayoutMemory() = default;

std::optional<OwnIconLayoutMemory::FullLayout> OwnIconLayoutMemory::currentFullLayout(
    const std::vector<OwnIconRehomePlan::Icon>& icons, platform::TimeInterval maxAge) {
  // Tested before any refresh, so a call that cannot be answered leaves the cache alone.
  const bool chevronShown = std::any_of(icons.begin(), icons.end(), [](const OwnIconRehomePlan::Icon& icon) {
    return icon.id == OwnIconLayoutLogic::kControlID;
  });
  DodiRerManagerController* manager = needs_.manager();
  if (!chevronShown || !manager) return std::nullopt;
  // A cache stamped this very instant would pass a zero age, so zero always reads afresh.
  if (maxAge > 0) {
    manager->refreshCacheIfStale(maxAge);
  } else {
    manager->refreshCache();
    manager->barCache().stampRead(platform::Clock::now());
  }
  FullLayout answer;
  std::vector<OwnIconLayoutLogic::ForeignItem> foreign;
  for (const auto& item : manager->foreignOnMain()) {
    // Every foreign item on the main bar goes into the answer, also those left of the chevron;
    // only the layout is cut there. learnFullLayout needs the full list to tell which items are
    // present.
    answer.foreign.push_back({item.key, item.minX, item.maxX});
    foreign.push_back({item.key, item.minX, item.maxX});
  }
  auto layout = OwnIconLayoutLogic::rightOfChevron(icons, foreign);
  if (!layout) return std::nullopt;
  answer.layout = std::move(*layout);
  return answer;
}

void OwnIconLayoutMemory::learnOwnIconOrder(const std::vector<std::string>& showing,
                                            const std::vector<std::string>& remembered) {
  if (showing.empty() || showing == remembered) {
    orderSeen_.clear();
    return;
  }
  // With [a, b, c] remembered, a first look at [b, a, c] is only noted and a second one stores it.
  // If the second look shows [c, a, b] instead, that becomes the noted order and nothing is
  // stored.
  if (showing != orderSeen_) {
    orderSeen_ = showing;
    return;
  }
  orderSeen_.clear();
  store(OwnIconLayoutLogic::kOwnIconOrderKey, showing);
  DodiRerDiag::line("REHOME learned his order " + OwnIconLayoutLogic::quotedList(showing));
}

void OwnIconLayoutMemory::learnFullLayout(const std::vector<OwnIconRehomePlan::Icon>& icons) {
  DodiRerManagerController* manager = needs_.manager();
  if (!manager || !manager->ownIconArrangement().arrowOnMainBar()) return;
  const auto signature = OwnIconLayoutLogic::arrangementSignature(icons);
  const platform::Date now = platform::Clock::now();
  // A waiting candidate makes this false, so reads go on every 10 s instead of pausing for 120 s
  // and the candidate can be confirmed.
  const bool unmoved = signature == fullLayoutSignature_ && !fullLayoutCandidate_;
  if (unmoved && now - fullLayoutReadAt_ <= kLayoutFreshFor) return;
  if (now - fullLayoutReadAt_ < kLayoutReadEvery) return;
  const auto current = currentFullLayout(icons, kLayoutCacheAge);
  if (!current) return;
  // Set only after a successful reading, so a failed one may be tried again on the next call.
  fullLayoutReadAt_ = now;
  fullLayoutSignature_ = signature;

  const auto remembered = stored(OwnIconLayoutLogic::kFullLayoutKey);
  std::set<std::string> onBar;
  for (const auto& item : current->foreign) onBar.insert(item.key);
  const auto learned = OwnIconRehomePlan::learned(current->layout, remembered, onBar);
  if (learned == remembered) {
    fullLayoutCandidate_.reset();
    return;
  }
  if (fullLayoutCandidate_ && fullLayoutCandidate_->layout == learned) {
    // The candidate keeps the time it was first learned: one from second 0 is left alone by a read
    // at 10 and stored by one at 20.
    if (now - fullLayoutCandidate_->at < kLayoutConfirmAfter) return;
    fullLayoutCandidate_.reset();
    store(OwnIconLayoutLogic::kFullLayoutKey, learned);
    DodiRerDiag::line("REHOME learned his layout right of the arrow " + OwnIconLayoutLogic::quotedList(learned));
    return;
  }
  // A different layout takes the candidate's place and starts the 20 s again.
  fullLayoutCandidate_ = FullLayoutCandidate{learned, now};
}
