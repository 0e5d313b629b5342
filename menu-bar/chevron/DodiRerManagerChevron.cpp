// The chevron made (chevron/ChevronMenu) and its forwards; the manager stays the drop-down's
// delegate, and the list's menu actions stay its own.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "app/KeyHighlightableMenuRow.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/ScreenCapture.h"

// The callbacks capture the manager's `this` and run when the chevron calls them, so each one sees
// the manager's state at that moment. `pileReading` and `listMemory` are references bound here:
// `pileReading_` and `listMemory_` must already point to objects, and those objects, like the
// manager, must outlive the returned menu. The designated initialisers have to keep the order in
// which `Needs` declares its fields.
std::unique_ptr<ChevronMenu> DodiRerManagerController::makeChevronMenu() {
  return std::make_unique<ChevronMenu>(ChevronMenu::Needs{
      .controlItem = [this] { return controlItem.get(); },
      .style = [this] { return hooks.hiddenIconsStyle ? hooks.hiddenIconsStyle() : HiddenIconsStyle::list; },
      .collapsed = [this] { return collapsed(); },
      .pileReading = *pileReading_,
      .arrowOpens = [this] { return pileMemory_->arrowOpens(); },
      .roomHeld = [this] { return pileRoom().held(); },
      .startSweepIfTight = [this] { sweepStart().startSweepIfTight(); },
      .refreshCache = [this] { refreshCache(); },
      .listMemory = *listMemory_,
      .openItem =
          [this](const std::string& bundleID, const std::optional<std::string>& detail,
                 const std::optional<std::string>& identifier, std::optional<double> recordedMinX, bool fromPileBar) {
            openItem(bundleID, detail, identifier, recordedMinX, fromPileBar);
          },
      .hideLeftOfSeparator = [this] { hideLeftOfSeparator(); },
      .showAllIcons = [this] { showAllIcons(); },
      .openSettings = [this] {
        // The hook is tested at each call, so one set after the chevron was made still works;
        // while it is unset, the call does nothing.
        if (hooks.onOpenSettings) hooks.onOpenSettings();
      },
      .openAXSettings = [] { DodiRerCapture::askAccessibilityThenOpenSettings(); },
      .ownIconButtons = [this] {
        // Calling an empty `std::function` throws, so an unset hook yields an empty list of
        // buttons instead.
        return hooks.coverOwnIconButtons ? hooks.coverOwnIconButtons() : std::vector<ownicons::OwnIconButton>{};
      },
  });
}

// `chevronMenu_` is dereferenced unchecked here and in `menuNeedsUpdate`, so `makeChevronMenu`
// must have run and its result been stored before either is called.
void DodiRerManagerController::applyControlInteraction() { chevronMenu_->applyControlInteraction(); }

void DodiRerManagerController::menuNeedsUpdate(platform::Menu& target) { chevronMenu_->fillMenu(target); }

void DodiRerManagerController::willHighlight(platform::Menu& target, platform::MenuItem* item) {
  updateMenuKeyHighlight(item, target);
}

void DodiRerManagerController::addAction(platform::MenuItem& sender) {
  // A sender without a key leaves the list untouched; the remove and rename actions follow the
  // same rule.
  if (const auto key = ChevronMenu::actionKey(sender)) listMemory_->add(*key);
}

void DodiRerManagerController::removeAction(platform::MenuItem& sender) {
  if (const auto key = ChevronMenu::actionKey(sender)) listMemory_->remove(*key);
}

void DodiRerManagerController::renameAction(platform::MenuItem& sender) {
  if (const auto key = ChevronMenu::actionKey(sender)) listMemory_->rename(*key);
}
