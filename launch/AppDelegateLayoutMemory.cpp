// What the delegate remembers of how the user arranged our icons.

#include "launch/AppDelegate.h"

#include "app/DodiRerDiag.h"
#include "app/StatusItemPositions.h"
#include "launch/OwnIconLayoutLogic.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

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

std::string AppDelegate::screenSignature() {
  std::vector<OwnIconLayoutLogic::ScreenFacts> facts;
  for (const auto& screen : platform::Screens::all()) {
    facts.push_back({screen.number, screen.frame.minX(), screen.frame.minY(), screen.frame.width(),
                     screen.frame.height(), screen.backingScaleFactor, screen.safeAreaTopInset});
  }
  return OwnIconLayoutLogic::screenSignature(facts);
}

std::vector<OwnIconRehomePlan::Icon> AppDelegate::rehomeIcons(const std::vector<OwnStatusItem>& items) const {
  std::vector<OwnIconRehomePlan::Icon> icons;
  for (const OwnStatusItem& own : items) {
    platform::StatusButton* button = own.item ? own.item->button() : nullptr;
    platform::Window* window = button ? button->window() : nullptr;
    if (!window) continue;
    const platform::Rect frame = window->frame();
    if (!(frame.width() > 0)) continue;  // hidden or not placed yet
    icons.push_back({own.id, frame.minX(), frame.maxX()});
  }
  return icons;
}

std::optional<AppDelegate::FullLayout> AppDelegate::currentFullLayout(
    const std::vector<OwnIconRehomePlan::Icon>& icons, platform::TimeInterval maxAge) {
  const bool chevronShown = std::any_of(icons.begin(), icons.end(), [](const OwnIconRehomePlan::Icon& icon) {
    return icon.id == OwnIconLayoutLogic::kControlID;
  });
  if (!chevronShown || !dodiRerManager) return std::nullopt;
  // A cache stamped this very instant would pass a zero age, so zero always reads afresh.
  if (maxAge > 0) {
    dodiRerManager->refreshCacheIfStale(maxAge);
  } else {
    dodiRerManager->refreshCache();
    dodiRerManager->barCache().stampRead(platform::Clock::now());
  }
  FullLayout answer;
  std::vector<OwnIconLayoutLogic::ForeignItem> foreign;
  for (const auto& item : dodiRerManager->foreignOnMain()) {
    answer.foreign.push_back({item.key, item.minX, item.maxX});
    foreign.push_back({item.key, item.minX, item.maxX});
  }
  auto layout = OwnIconLayoutLogic::rightOfChevron(icons, foreign);
  if (!layout) return std::nullopt;
  answer.layout = std::move(*layout);
  return answer;
}

void AppDelegate::learnOwnIconOrder(const std::vector<std::string>& showing,
                                    const std::vector<std::string>& remembered) {
  if (showing.empty() || showing == remembered) {
    orderSeen.clear();
    return;
  }
  if (showing != orderSeen) {
    orderSeen = showing;
    return;
  }
  orderSeen.clear();
  store(OwnIconLayoutLogic::kOwnIconOrderKey, showing);
  DodiRerDiag::line("REHOME learned his order " + OwnIconLayoutLogic::quotedList(showing));
}

void AppDelegate::learnFullLayout(const std::vector<OwnIconRehomePlan::Icon>& icons) {
  if (!dodiRerManager || !dodiRerManager->ownIconArrangement().arrowOnMainBar()) return;
  const auto signature = OwnIconLayoutLogic::arrangementSignature(icons);
  const platform::Date now = platform::Clock::now();
  const bool unmoved = signature == fullLayoutSignature && !fullLayoutCandidate;
  if (unmoved && now - fullLayoutReadAt <= kLayoutFreshFor) return;
  if (now - fullLayoutReadAt < kLayoutReadEvery) return;
  const auto current = currentFullLayout(icons, kLayoutCacheAge);
  if (!current) return;
  fullLayoutReadAt = now;
  fullLayoutSignature = signature;

  const auto remembered = stored(OwnIconLayoutLogic::kFullLayoutKey);
  std::set<std::string> onBar;
  for (const auto& item : current->foreign) onBar.insert(item.key);
  const auto learned = OwnIconRehomePlan::learned(current->layout, remembered, onBar);
  if (learned == remembered) {
    fullLayoutCandidate.reset();
    return;
  }
  if (fullLayoutCandidate && fullLayoutCandidate->layout == learned) {
    if (now - fullLayoutCandidate->at < kLayoutConfirmAfter) return;
    fullLayoutCandidate.reset();
    store(OwnIconLayoutLogic::kFullLayoutKey, learned);
    DodiRerDiag::line("REHOME learned his layout right of the arrow " + OwnIconLayoutLogic::quotedList(learned));
    return;
  }
  fullLayoutCandidate = FullLayoutCandidate{learned, now};
}

double AppDelegate::placementNow(const std::string& id) const {
  const std::string key = StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(id));
  if (const auto stored = platform::Defaults::standard().real(key); stored && std::isfinite(*stored)) return *stored;
  return StatusItemPositions::defaultOffset(id).value_or(400);
}
