/*
 * Decides from the settings which status items stand on the bar, hides the others at once and
 * shows the chosen ones a moment later. Each placement takes a new generation number, and its
 * delayed steps stop when that number is no longer current. The last step checks a hub on a
 * notched screen and, if it sits too far left, hides and reshows it a limited number of times. A
 * separate query reports which of our icons stand left of the separator.
 */
#include "launch/placement/StatusItemPlacement.h"

#include "app/AppSettings.h"
#include "launch/hub/HubContents.h"
#include "launch/own-icons/OwnIconCuratorLogic.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/OwnIconsLeftOfSeparator.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <array>

namespace {

// A callback that runs `body` on the placement while it lives.
template <class Body>
auto weakly(StatusItemPlacement& placement, Body body) {
  // The main queue may run a block after the placement is gone, so the block holds a weak
  // reference and then does nothing.
  return [weak = platform::WeakRef<StatusItemPlacement>(&placement), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

constexpr const char* kHubSlot = "Tarnfold.hub";
// The delays add up: items return 0.2 s after a placement, and the first notch check comes 0.8 s
// later, at about 1.0 s. Each further look follows 0.3 + 0.5 = 0.8 s after the one before.
constexpr platform::TimeInterval kSecondPhaseDelay = 0.2;
constexpr platform::TimeInterval kNotchCheckDelay = 0.8;
constexpr platform::TimeInterval kNotchReshowDelay = 0.3;
constexpr platform::TimeInterval kNotchLookAgainDelay = 0.5;
// Attempts count from 0, so the hub is taken off and put back at most four times; attempt 4
// returns at once.
constexpr int kLastNotchAttempt = 3;

// The feature items in placement order, by base autosave name.
constexpr std::array<const char*, 6> kFeatureSlots = {"Tarnfold.folders",   "Tarnfold.apps",  "Tarnfold.clipboard",
                                                      "Tarnfold.notes",     "Tarnfold.gmail", "Tarnfold.usage"};

// Whether each feature item (in `kFeatureSlots` order) stands by itself, and whether the hub stands.
struct PlacementFlags {
  std::array<bool, 6> features{};
  bool hub = false;
};

PlacementFlags placementFlags(bool hubHasEntries) {
  const AppSettings& settings = AppSettings::shared();
  const auto standsAlone = [&settings](const char* enabledKey, const char* inHubKey) {
    return settings.flag(enabledKey, true) && !settings.flag(inHubKey, false);
  };
  PlacementFlags flags;
  // Same order as `kFeatureSlots` and the index given to `featureItem`, since all three are
  // matched by position alone. An item that is enabled but also set to live in the hub gives false
  // here and is hidden.
  flags.features = {standsAlone("settings.foldersEnabled", "settings.foldersInHub"),
                    standsAlone("settings.appsEnabled", "settings.appsInHub"),
                    standsAlone("settings.clipboardEnabled", "settings.clipboardInHub"),
                    standsAlone("settings.notesEnabled", "settings.notesInHub"),
                    standsAlone("settings.mailEnabled", "settings.gmailInHub"),
                    settings.usageItemWanted() && !settings.flag("settings.usageInHub", false)};
  flags.hub = hubHasEntries;
  return flags;
}

// Accepts null, because a feature item or the hub may not have been made yet.
void setVisible(platform::StatusItem* item, bool visible) {
  if (item) item->setVisible(visible);
}

}  // namespace

StatusItemPlacement::StatusItemPlacement(Needs needs) : needs_(std::move(needs)) {}

StatusItemPlacement::~StatusItemPlacement() = default;

// Joins the current generation, so a placement made later ends this check as well.
void StatusItemPlacement::ensureHubRightOfNotch(int attempt) { ensureHubRightOfNotch(attempt, generation_); }

void StatusItemPlacement::apply() {
  // The sweep steps back while our icons change places, or it would push them into the pile.
  if (DodiRerManagerController* manager = needs_.manager()) manager->ownIconsWillMove();
  // Both phases use this one reading, which the delayed block copies. A setting changed in between
  // takes effect only with another call of `apply`.
  const PlacementFlags flags = placementFlags(needs_.hubHasEntries());
  // A newer placement outdates this one's delayed steps, so an older second phase cannot show
  // an item the newer one has just hidden.
  const std::uint64_t generation = ++generation_;

  // Items that must not stand go at once, their places kept for their return.
  for (std::size_t i = 0; i < kFeatureSlots.size(); ++i) {
    if (flags.features[i]) continue;
    needs_.captureSlot(kFeatureSlots[i]);
    setVisible(needs_.featureItem(i), false);
  }
  if (!flags.hub) {
    needs_.captureSlot(kHubSlot);
    DodiRerHubController* hub = needs_.hub();
    setVisible(hub ? hub->statusItem.get() : nullptr, false);
  }

  platform::MainQueue::asyncAfter(kSecondPhaseDelay, weakly(*this, [flags, generation](StatusItemPlacement& self) {
    // Say two placements come 0.1 s apart with generations 5 and 6: the first one's block finds 6
    // and returns, and only the second one's shows items.
    if (generation != self.generation_) return;
    for (std::size_t i = 0; i < kFeatureSlots.size(); ++i) {
      if (!flags.features[i]) continue;
      // The place has to be given back before the item becomes visible, as the system seats it on
      // showing.
      self.needs_.restoreSlot(kFeatureSlots[i]);
      setVisible(self.needs_.featureItem(i), true);
    }
    self.needs_.startTidyWatchIfDue();
    if (flags.hub) self.needs_.showHub();
    // Asked for again rather than kept from the first phase, since 0.2 s have passed and the
    // manager may have changed.
    DodiRerManagerController* manager = self.needs_.manager();
    if (manager && manager->collapsed()) manager->revalidateCollapse();
    self.needs_.scheduleOverflowCheck();
    platform::MainQueue::asyncAfter(kNotchCheckDelay, weakly(self, [generation](StatusItemPlacement& later) {
      later.ensureHubRightOfNotch(0, generation);
    }));
  }));
}

void StatusItemPlacement::ensureHubRightOfNotch(int attempt, std::uint64_t generation) {
  if (attempt > kLastNotchAttempt || generation != generation_) return;
  DodiRerHubController* hub = needs_.hub();
  if (!hub || !hub->statusItem || !hub->statusItem->isVisible()) return;
  platform::StatusButton* button = hub->statusItem->button();
  const platform::Window* window = button ? button->window() : nullptr;
  if (!window) return;
  std::optional<platform::Screen> screen = window->screen();
  if (!screen) screen = platform::Screens::main();
  // Only a screen with a top inset is taken to have a notch; on others the hub is left where it
  // is.
  if (!screen || !(screen->safeAreaTopInset > 0)) return;
  const double notchRightEdge = screen->notchRightEdge.value_or(0);
  const std::optional<platform::Rect> frame = button->frameOnScreen();
  // With the notch's right edge at 850, a hub starting at 840 is seated again, while one starting
  // at exactly 850 is accepted and ends the attempts. A missing edge counts as 0.
  if (!frame || frame->minX() >= notchRightEdge) return;

  // Under or left of the notch: take it off and put it back, so the system seats it anew.
  needs_.captureSlot(kHubSlot);
  hub->statusItem->setVisible(false);
  platform::MainQueue::asyncAfter(kNotchReshowDelay, weakly(*this, [attempt, generation](StatusItemPlacement& self) {
    // Returning here leaves the hub hidden. That holds because the newer placement shows it in its
    // own second phase if it should stand.
    if (generation != self.generation_) return;
    self.needs_.restoreSlot(kHubSlot);
    if (DodiRerHubController* shown = self.needs_.hub()) shown->statusItem->setVisible(true);
    platform::MainQueue::asyncAfter(kNotchLookAgainDelay, weakly(self, [attempt, generation](StatusItemPlacement& later) {
      later.ensureHubRightOfNotch(attempt + 1, generation);
    }));
  }));
}

// Only reads, and moves nothing. Unreadable means there was nothing to measure, which callers must
// keep apart from clear, where the icons were compared and none was in the way.
HubPlacementStatus StatusItemPlacement::hubPlacementStatus() const {
  // On 27 the separator is invisible, so there is no edge to stand right of.
  DodiRerManagerController* manager = needs_.manager();
  if (!manager || DodiRerManagerController::isMac27()) return HubPlacementStatus::unreadable();
  platform::StatusButton* separator = manager->separatorItem ? manager->separatorItem->button() : nullptr;
  if (!separator || !separator->window()) return HubPlacementStatus::unreadable();
  const std::optional<platform::Rect> separatorFrame = separator->frameOnScreen();
  if (!separatorFrame) return HubPlacementStatus::unreadable();
  std::vector<OwnIconMinX> icons;
  for (const OwnButtonFrame& own : needs_.ownedButtonFrames()) icons.push_back(OwnIconMinX{own.label, own.frame.minX()});
  // Without this test an empty list would yield no icons on the left and pass for clear.
  if (icons.empty()) return HubPlacementStatus::unreadable();
  // Compares each icon's left edge with the separator's right edge, using the curator's margin;
  // the labels found go into the blocked answer.
  std::vector<std::string> left = ::ownIconsLeftOfSeparator(separatorFrame->maxX(), icons, OwnIconCuratorLogic::kSeparatorMargin);
  if (left.empty()) return HubPlacementStatus::clear();
  return HubPlacementStatus::blocked(std::move(left));
}
