// Which of our status items stand by themselves, and the hub.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "launch/hub/HubContents.h"
#include "launch/own-icons/OwnIconCuratorLogic.h"
#include "clipboard/ClipboardController.h"
#include "launch/own-icons/OwnIconCuratorLogic.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/OwnIconsLeftOfSeparator.h"
#include "notes/NotesController.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "usage/UsageTrackerController.h"

#include <array>

namespace {

constexpr const char* kHubSlot = "Tarnfold.hub";
constexpr platform::TimeInterval kSecondPhaseDelay = 0.2;
constexpr platform::TimeInterval kNotchCheckDelay = 0.8;
constexpr platform::TimeInterval kNotchReshowDelay = 0.3;
constexpr platform::TimeInterval kNotchLookAgainDelay = 0.5;
constexpr int kLastNotchAttempt = 3;

// The feature items in placement order, by base autosave name.
constexpr std::array<const char*, 6> kFeatureSlots = {"Tarnfold.folders",   "Tarnfold.apps",  "Tarnfold.clipboard",
                                                      "Tarnfold.notes",     "Tarnfold.gmail", "Tarnfold.usage"};

// Whether each feature item (in `kFeatureSlots` order) stands by itself, and whether the hub stands.
struct PlacementFlags {
  std::array<bool, 6> features{};
  bool hub = false;
};

PlacementFlags placementFlags(const std::vector<DodiRerHubController::Entry>& hubEntries) {
  const AppSettings& settings = AppSettings::shared();
  const auto standsAlone = [&settings](const char* enabledKey, const char* inHubKey) {
    return settings.flag(enabledKey, true) && !settings.flag(inHubKey, false);
  };
  PlacementFlags flags;
  flags.features = {standsAlone("settings.foldersEnabled", "settings.foldersInHub"),
                    standsAlone("settings.appsEnabled", "settings.appsInHub"),
                    standsAlone("settings.clipboardEnabled", "settings.clipboardInHub"),
                    standsAlone("settings.notesEnabled", "settings.notesInHub"),
                    standsAlone("settings.mailEnabled", "settings.gmailInHub"),
                    settings.usageItemWanted() && !settings.flag("settings.usageInHub", false)};
  flags.hub = !hubEntries.empty();
  return flags;
}

void setVisible(platform::StatusItem* item, bool visible) {
  if (item) item->setVisible(visible);
}

}  // namespace

platform::StatusItem* AppDelegate::featureItemForPlacement(std::size_t index) const {
  switch (index) {
    case 0:
      return foldersItem.get();
    case 1:
      return appsItem.get();
    case 2:
      return clipboardController ? clipboardController->statusItem() : nullptr;
    case 3:
      return notesController ? notesController->statusItem() : nullptr;
    case 4:
      return gmailController ? gmailController->statusItem() : nullptr;
    case 5:
      return usageTracker ? usageTracker->statusItem() : nullptr;
    default:
      return nullptr;
  }
}

void AppDelegate::applyDodiRerPlacement() {
  // The sweep steps back while our icons change places, or it would push them into the pile.
  if (dodiRerManager) dodiRerManager->ownIconsWillMove();
  const PlacementFlags flags = placementFlags(hubContents_->entries());
  // A newer placement outdates this one's delayed steps, so an older second phase cannot show
  // an item the newer one has just hidden.
  const std::uint64_t generation = ++placementGeneration;

  // Items that must not stand go at once, their places kept for their return.
  for (std::size_t i = 0; i < kFeatureSlots.size(); ++i) {
    if (flags.features[i]) continue;
    captureSlot(kFeatureSlots[i]);
    setVisible(featureItemForPlacement(i), false);
  }
  if (!flags.hub) {
    captureSlot(kHubSlot);
    setVisible(dodiRerHub ? dodiRerHub->statusItem.get() : nullptr, false);
  }

  platform::MainQueue::asyncAfter(kSecondPhaseDelay, weakly([flags, generation](AppDelegate& self) {
    if (generation != self.placementGeneration) return;
    for (std::size_t i = 0; i < kFeatureSlots.size(); ++i) {
      if (!flags.features[i]) continue;
      self.restoreSlot(kFeatureSlots[i]);
      setVisible(self.featureItemForPlacement(i), true);
    }
    self.startTidyBelow27WatchIfDue();
    if (flags.hub) self.showHub();
    if (self.dodiRerManager && self.dodiRerManager->collapsed()) self.dodiRerManager->revalidateCollapse();
    self.scheduleOverflowCheck();
    platform::MainQueue::asyncAfter(kNotchCheckDelay, self.weakly([generation](AppDelegate& later) {
      later.ensureHubRightOfNotch(0, generation);
    }));
  }));
}

void AppDelegate::showHub() {
  captureSlot(kHubSlot);
  restoreSlot(kHubSlot);
  if (!dodiRerHub) {
    // The system keeps an item hidden that was once taken off the bar under this name.
    platform::Defaults::standard().remove("NSStatusItem Visible " + StatusItemPositions::liveName(kHubSlot));
    dodiRerHub = std::make_unique<DodiRerHubController>();
    dodiRerHub->onButtonClick = weakly([](AppDelegate& self) { self.hubClicked(); });
  }
  dodiRerHub->statusItem->setVisible(true);
}

void AppDelegate::hubClicked() {
  RowsPanelController& panel = rowsPanel();
  if (panel.shown) {
    panel.close(true);
    return;
  }
  // The click that just closed the panel from the hub must not open it again.
  if (panel.dismissGuard.shouldSwallowOpen()) return;
  panel.open(hubAnchor(), std::nullopt);
}

void AppDelegate::ensureHubRightOfNotch(int attempt) { ensureHubRightOfNotch(attempt, placementGeneration); }

void AppDelegate::ensureHubRightOfNotch(int attempt, std::uint64_t generation) {
  if (attempt > kLastNotchAttempt || generation != placementGeneration) return;
  if (!dodiRerHub || !dodiRerHub->statusItem || !dodiRerHub->statusItem->isVisible()) return;
  platform::StatusButton* button = dodiRerHub->statusItem->button();
  const platform::Window* window = button ? button->window() : nullptr;
  if (!window) return;
  std::optional<platform::Screen> screen = window->screen();
  if (!screen) screen = platform::Screens::main();
  if (!screen || !(screen->safeAreaTopInset > 0)) return;
  const double notchRightEdge = screen->notchRightEdge.value_or(0);
  const std::optional<platform::Rect> frame = button->frameOnScreen();
  if (!frame || frame->minX() >= notchRightEdge) return;

  // Under or left of the notch: take it off and put it back, so the system seats it anew.
  captureSlot(kHubSlot);
  dodiRerHub->statusItem->setVisible(false);
  platform::MainQueue::asyncAfter(kNotchReshowDelay, weakly([attempt, generation](AppDelegate& self) {
    if (generation != self.placementGeneration) return;
    self.restoreSlot(kHubSlot);
    if (self.dodiRerHub) self.dodiRerHub->statusItem->setVisible(true);
    platform::MainQueue::asyncAfter(kNotchLookAgainDelay, self.weakly([attempt, generation](AppDelegate& later) {
      later.ensureHubRightOfNotch(attempt + 1, generation);
    }));
  }));
}

HubPlacementStatus AppDelegate::hubPlacementStatus() const {
  // On 27 the separator is invisible, so there is no edge to stand right of.
  if (!dodiRerManager || DodiRerManagerController::isMac27()) return HubPlacementStatus::unreadable();
  platform::StatusButton* separator = dodiRerManager->separatorItem ? dodiRerManager->separatorItem->button() : nullptr;
  if (!separator || !separator->window()) return HubPlacementStatus::unreadable();
  const std::optional<platform::Rect> separatorFrame = separator->frameOnScreen();
  if (!separatorFrame) return HubPlacementStatus::unreadable();
  std::vector<OwnIconMinX> icons;
  for (const OwnButtonFrame& own : ownedButtonFrames()) icons.push_back(OwnIconMinX{own.label, own.frame.minX()});
  if (icons.empty()) return HubPlacementStatus::unreadable();
  std::vector<std::string> left = ::ownIconsLeftOfSeparator(separatorFrame->maxX(), icons, OwnIconCuratorLogic::kSeparatorMargin);
  if (left.empty()) return HubPlacementStatus::clear();
  return HubPlacementStatus::blocked(std::move(left));
}
