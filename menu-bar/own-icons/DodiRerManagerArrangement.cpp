// What the application's arrangement of our own icons asks the manager.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

namespace {

using Manager = DodiRerManagerController;

constexpr platform::TimeInterval kRehomeCap = 90;
// A reveal by the user is a wish to see the bar as it is; no arranging for this long after.
constexpr platform::TimeInterval kQuietAfterReveal = 300;
// Accessibility frames of items on the main bar start at its top.
constexpr double kOnBarBelowY = 5;
constexpr double kOnBarMinWidth = 1;

bool standsOnBar(const DodiRerBarItem& item) {
  return item.frame.minY() < kOnBarBelowY && item.frame.width() >= kOnBarMinWidth && item.frame.minX() >= 0;
}

bool isApplet(const DodiRerBarItem& item) { return item.isSystem || item.bundleID.starts_with("com.apple."); }

bool sameScreen(const platform::Screen& a, const platform::Screen& b) {
  if (a.number && b.number) return *a.number == *b.number;
  return a.frame == b.frame;
}

// A string array under `key`; anything else reads as none.
std::optional<std::vector<std::string>> storedStrings(const std::string& key) {
  const auto array = platform::Defaults::standard().array(key);
  if (!array) return std::nullopt;
  std::vector<std::string> strings;
  for (const auto& element : *array) {
    const auto* text = element.as<std::string>();
    if (!text) return std::nullopt;
    strings.push_back(*text);
  }
  return strings;
}

}  // namespace

bool DodiRerManagerController::arrowOnMainBar() const {
  const platform::StatusButton* chevron = controlItem ? controlItem->button() : nullptr;
  const platform::Window* window = chevron ? chevron->window() : nullptr;
  const auto screen = window ? window->screen() : std::nullopt;
  if (!screen) return false;
  const auto screens = platform::Screens::all();
  if (screens.empty() || !sameScreen(*screen, screens.front())) return false;
  return !barAwayOnOtherScreen();
}

std::optional<std::set<std::string>> DodiRerManagerController::mainBarForeignKeysCached() const {
  if (barCache().items().empty()) return std::nullopt;
  std::set<std::string> keys;
  for (const auto& item : foreignOnMain()) keys.insert(item.key);
  return keys;
}

bool DodiRerManagerController::neverHidden() {
  auto& defaults = platform::Defaults::standard();
  return !defaults.object(kArmedKey) && !storedStrings(ListMemory::kMembersKey);
}

std::optional<double> DodiRerManagerController::firstArrangeTarget(double ownMinX) {
  if (!isMac27() || !platform::Accessibility::isProcessTrusted()) return std::nullopt;
  refreshCache();
  std::vector<OwnIconRehomePlan::BarItem> items;
  for (const auto& item : barCache().items()) {
    if (standsOnBar(item)) items.push_back({item.frame.minX(), item.frame.maxX(), isApplet(item)});
  }
  return OwnIconRehomePlan::firstArrangeTarget(ownMinX, items);
}

bool DodiRerManagerController::iconsWantArrange(double ownMinX, const std::vector<std::string>& layout) {
  if (!isMac27() || !platform::Accessibility::isProcessTrusted()) return false;
  if (platform::Clock::now() - hideReveal_->userRevealedAt() <= kQuietAfterReveal) return false;
  refreshCache();
  std::vector<OwnIconRehomePlan::BarItem> items;
  for (const auto& item : barCache().items()) {
    if (standsOnBar(item)) items.push_back({item.frame.minX(), item.frame.maxX(), isApplet(item)});
  }
  const auto listed = storedStrings(listMemory_->membersKey()).value_or(std::vector<std::string>{});
  return OwnIconRehomePlan::iconsWantArrange(ownMinX, items, layout, listed);
}

void DodiRerManagerController::rehomeRunStarts() {
  // The line marks the cap even when the manager is gone; the end of the run needs it alive.
  auto cap = platform::MainQueue::asyncAfter(kRehomeCap, [end = weakly([](Manager& self) { self.ownIconsMoved(); })] {
    DodiRerDiag::line("SWEEP re-home run passed 90 s - the sweep may come up");
    end();
  });
  sweepRuns().rehomeRunStarts(platform::Clock::now(), std::move(cap));
  ownIconsWillMove();
}
