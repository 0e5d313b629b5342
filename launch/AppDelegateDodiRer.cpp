// The delegate's side of the hide manager: making it once, and the answers it asks of the
// program's own status items.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "clipboard/ClipboardController.h"
#include "launch/own-icons/FirstArrange.h"
#include "launch/own-icons/OwnIconCuratorLogic.h"
#include "launch/notices/HideNotices.h"
#include "launch/own-icons/PileRoomShrink.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideNotice.h"
#include "menu-bar/own-icons/OwnIconsLeftOfSeparator.h"
#include "notes/NotesController.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "usage/UsageTrackerController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Manager = DodiRerManagerController;

// Makes the hide manager on first demand and answers its questions about the program's own icons.
// The manager calls back through hooks, which reach the delegate weakly and fall back to false,
// empty or no action. Most answers rest on two fresh surveys: ownStatusItemsForRehome lists the
// visible items by id, and ownedButtonFrames lists the buttons with a frame on a screen. The
// separator's right edge is then compared with those frames to judge whether hiding is safe and
// which icons stand left of it.
constexpr const char* kControlID = "DodiRerManager.control";

// The item when it exists and is visible.
platform::StatusItem* visibleItem(platform::StatusItem* item) { return item && item->isVisible() ? item : nullptr; }


// A button's frame in global points (top-left, y down), when its window stands on a bar.
std::optional<platform::Rect> globalFrame(const platform::StatusButton& button) {
  const std::optional<platform::Rect> onScreen = button.frameOnScreen();
  if (!onScreen) return std::nullopt;
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  // AppKit measures y upwards from the bottom, so the flip needs a screen height. The first screen
  // listed supplies it for every button, whichever screen the button is on.
  return platform::ScreenSpace::globalFromAppKit(*onScreen, screens.front().frame.height());
}

// The separator's right edge, when the manager's separator has a button on a bar.
std::optional<double> separatorMaxX(const Manager* manager) {
  // A missing manager, separator or button gives no edge, and the callers treat that as an unknown
  // position, not as zero.
  if (!manager || !manager->separatorItem || !manager->separatorItem->button()) return std::nullopt;
  const auto frame = globalFrame(*manager->separatorItem->button());
  if (!frame) return std::nullopt;
  return frame->maxX();
}

std::vector<OwnIconMinX> minXs(const std::vector<OwnButtonFrame>& buttons) {
  std::vector<OwnIconMinX> icons;
  for (const auto& button : buttons) icons.push_back(OwnIconMinX{button.label, button.frame.minX()});
  return icons;
}

}  // namespace

// Replaces the current manager as it is, with no hooks wired here. ensureDodiRerManager then
// returns it unchanged; passing null makes the next ensure build a real one.
void AppDelegate::setDodiRerManagerForTesting(std::unique_ptr<DodiRerManagerController> manager) {
  dodiRerManager_ = std::move(manager);
}

// Returns the existing manager or builds one. The hooks are wired before the manager is stored and
// its control interaction applied, so none of these steps meets a half-wired manager.
DodiRerManagerController& AppDelegate::ensureDodiRerManager() {
  if (dodiRerManager_) return *dodiRerManager_;
  auto manager = std::make_unique<Manager>();
  const std::weak_ptr<AppDelegate> weak = weak_from_this();
  // Each callback answers what a missing delegate should: false, empty, or nothing done.
  const auto ask = [weak](auto answer) {
    // Wraps an answer in a callback without arguments. The result type is taken from the answer
    // itself, so Result{} is false for a bool and an empty collection for a set or vector.
    return [weak, answer] {
      using Result = decltype(answer(std::declval<AppDelegate&>()));
      const auto self = weak.lock();
      return self ? answer(*self) : Result{};
    };
  };

  manager->hooks.onOpenSettings = weakly([](AppDelegate& self) { self.openSettings(PreferencesTab::dodiRer); });
  // Read at every call, so a changed setting is seen at once; it needs no delegate.
  manager->hooks.hiddenIconsStyle = [] { return AppSettings::shared().hiddenIconsStyle(); };
  manager->hooks.safeToCollapse = ask([](AppDelegate& self) { return self.curatorSafeToCollapse(); });
  manager->hooks.ownIconsEaten = ask([](AppDelegate& self) { return self.curatorOwnIconsEaten(); });
  // Takes an argument, so it can't go through ask; with the delegate gone it reports false.
  manager->hooks.shrinkOwnIcons = [weak](bool shrink) {
    const auto self = weak.lock();
    return self && self->shrinkOwnIconsForPileItem(shrink);
  };
  // Reports ids, not the labels the two cover hooks below use, and counts visible items even when
  // their button has no frame on a screen.
  manager->hooks.ownItemsShowing = ask([](AppDelegate& self) {
    std::set<std::string> ids;
    for (const auto& own : self.ownStatusItemsForRehome()) ids.insert(own.id);
    return ids;
  });
  manager->hooks.onPlacementUnsafe = weakly([](AppDelegate& self) { self.warnDeclutterStayedRevealed(); });
  manager->hooks.coverOwnIconEdges = ask([](AppDelegate& self) {
    std::vector<ownicons::OwnIconEdge> edges;
    for (const auto& own : self.ownedButtonFrames()) {
      edges.push_back(ownicons::OwnIconEdge{own.label, own.frame.minX(), own.frame.maxX()});
    }
    return edges;
  });
  manager->hooks.coverOwnIconButtons = ask([](AppDelegate& self) {
    std::vector<ownicons::OwnIconButton> buttons;
    for (const auto& own : self.ownedButtonFrames()) {
      buttons.push_back(ownicons::OwnIconButton{own.label, own.button, own.frame});
    }
    return buttons;
  });
  manager->hooks.onHideNotice = weakly([](AppDelegate& self, const HideNotice& notice) { self.presentHideNotice(notice); });
  // The manager owns this hook, so the hook refers back to it weakly. The reference is taken while
  // the local pointer still owns the manager; moving that pointer into the member later doesn't
  // move the object.
  manager->hooks.arrangeBeforeFirstHide = [weak, managerRef = platform::WeakRef<Manager>(manager.get())] {
    const auto self = weak.lock();
    Manager* live = managerRef.get();
    return self && live && self->firstArrange_->arrangeBeforeFirstHideIfWanted(*live);
  };
  // After the user asked for a hide, every kind of notice may show again.
  manager->hooks.onHidePressed = weakly([](AppDelegate& self) { self.hideNotices().hidePressed(); });
  manager->hooks.onHideApplied = weakly([](AppDelegate& self) { self.closeStaleVisibleNotice(); });
  manager->hooks.onPackingApplied = weakly([](AppDelegate& self) { self.closeStalePackingNotice(); });

  // Stored before the calls below, because answers such as curatorSafeToCollapse read this member
  // and say false while it is null.
  dodiRerManager_ = std::move(manager);
  // Finds the applications that answer slowly with nothing before the first census asks them.
  Manager::prewarmHostClassification();
  dodiRerManager_->applyControlInteraction();
  return *dodiRerManager_;
}

// Says yes only when the separator's edge is known and the classic check accepts the left edges of
// the own buttons. No manager, isMac27 or an unknown edge all mean no, so doubt keeps the icons
// showing.
bool AppDelegate::curatorSafeToCollapse() const {
  if (!dodiRerManager_ || Manager::isMac27()) return false;
  const std::optional<double> edge = separatorMaxX(dodiRerManager_.get());
  if (!edge) return false;
  return OwnIconCuratorLogic::classicHideSafe(*edge, minXs(ownedButtonFrames()));
}

// Compares the current button frames with the right edge of the notch on the main screen. Unlike
// curatorSafeToCollapse, it needs neither the manager nor a separator.
bool AppDelegate::curatorOwnIconsEaten() const {
  std::vector<platform::Rect> frames;
  for (const auto& own : ownedButtonFrames()) frames.push_back(own.frame);
  return OwnIconCuratorLogic::ownIconEaten(frames, OwnIconCuratorLogic::notchRightEdge(platform::Screens::main()));
}

std::unique_ptr<PileRoomShrink> AppDelegate::makePileRoomShrink() {
  // The callback holds a bare this, so the delegate must outlive the returned object. The items
  // are listed anew at each request, so icons that come or go are noticed.
  return std::make_unique<PileRoomShrink>(
      PileRoomShrink::Needs{.ownStatusItems = [this] { return ownStatusItemsForRehome(); }});
}

bool AppDelegate::shrinkOwnIconsForPileItem(bool shrink) { return pileRoomShrink_->shrink(shrink); }

// Lists the visible items in a fixed order, the manager's control first. A feature that hasn't
// been made passes null and is skipped. The pointers are borrowed from their owners, so use the
// list at once and don't store it.
std::vector<OwnStatusItem> AppDelegate::ownStatusItemsForRehome() const {
  std::vector<OwnStatusItem> items;
  const auto add = [&items](const char* id, platform::StatusItem* item) {
    if (visibleItem(item)) items.push_back(OwnStatusItem{id, item});
  };
  add(kControlID, dodiRerManager_ ? dodiRerManager_->controlItem.get() : nullptr);
  add("Tarnfold.hub", dodiRerHub_ ? dodiRerHub_->statusItem.get() : nullptr);
  add("Tarnfold.folders", foldersItem_.get());
  add("Tarnfold.apps", appsItem_.get());
  add("Tarnfold.gmail", gmailController_ ? gmailController_->statusItem() : nullptr);
  add("Tarnfold.clipboard", clipboardController_ ? clipboardController_->statusItem() : nullptr);
  add("Tarnfold.notes", notesController_ ? notesController_->statusItem() : nullptr);
  add("Tarnfold.usage", usageTracker_ ? usageTracker_->statusItem() : nullptr);
  return items;
}

// Measures the buttons at the time of the call, so the frames go stale once icons move. Entries
// carry a label, not the id from ownStatusItemsForRehome, and the button pointers are borrowed.
std::vector<OwnButtonFrame> AppDelegate::ownedButtonFrames() const {
  std::vector<OwnButtonFrame> buttons;
  const auto add = [&buttons](const char* label, platform::StatusItem* item) {
    platform::StatusButton* button = item ? item->button() : nullptr;
    if (!button) return;
    // A button whose window is off the bar has no frame on a screen.
    const std::optional<platform::Rect> frame = globalFrame(*button);
    // Written as "not greater than zero", so a size that isn't a number is dropped along with zero
    // and negative ones.
    if (!frame || !(frame->width() > 0) || !(frame->height() > 0)) return;
    buttons.push_back(OwnButtonFrame{label, button, *frame});
  };
  add("Folders", visibleItem(foldersItem_.get()));
  add("Apps", visibleItem(appsItem_.get()));
  add("Mail", visibleItem(gmailController_ ? gmailController_->statusItem() : nullptr));
  add("Clipboard", visibleItem(clipboardController_ ? clipboardController_->statusItem() : nullptr));
  add("Notes", visibleItem(notesController_ ? notesController_->statusItem() : nullptr));
  add("Usage", visibleItem(usageTracker_ ? usageTracker_->statusItem() : nullptr));
  // The chevron counts whenever the manager exists, marked visible or not.
  add("the ‹ control", dodiRerManager_ ? dodiRerManager_->controlItem.get() : nullptr);
  add("the hub", visibleItem(dodiRerHub_ ? dodiRerHub_->statusItem.get() : nullptr));
  return buttons;
}

// An empty list means either that no icon is left of the separator or that this can't be told: no
// manager, isMac27, or no edge.
std::vector<std::string> AppDelegate::ownIconsLeftOfSeparator() const {
  if (!dodiRerManager_ || Manager::isMac27()) return {};
  const std::optional<double> edge = separatorMaxX(dodiRerManager_.get());
  if (!edge) return {};
  // The leading :: picks the free function; without it the name would find this method, which
  // takes no arguments.
  return ::ownIconsLeftOfSeparator(*edge, minXs(ownedButtonFrames()), OwnIconCuratorLogic::kSeparatorMargin);
}
