// The chevron: what a click on it does, the rows panel it opens, and the reads of the system's
// overflow it starts first.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/chevron/HiddenIconStripPanelController.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/Accessibility.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"

#include <algorithm>

namespace {

using Manager = DodiRerManagerController;

constexpr std::string_view kOwnKeyPrefix = "own:";
constexpr std::string_view kHideLeftId = "chevron.hideleft";
constexpr std::string_view kShowAllId = "chevron.showall";
constexpr std::string_view kSettingsId = "chevron.settings";
constexpr std::string_view kOpenAXId = "chevron.openax";

HiddenIconsStyle currentStyle(const Manager& manager) {
  return manager.hiddenIconsStyle ? manager.hiddenIconsStyle() : HiddenIconsStyle::list;
}

// The key of an open or toggle row; none for other rows.
std::optional<std::string> rowKey(const std::string& id) {
  for (const std::string_view prefix : {std::string_view(RowProviders::kChevronOpenPrefix),
                                         std::string_view(RowProviders::kChevronTogglePrefix)}) {
    if (id.starts_with(prefix)) return id.substr(prefix.size());
  }
  return std::nullopt;
}

std::string joined(const std::set<std::string>& texts, const std::string& separator) {
  std::string out;
  for (const auto& text : texts) {
    if (!out.empty()) out += separator;
    out += text;
  }
  return out;
}

}  // namespace

void DodiRerManagerController::applyControlInteraction() {
  platform::StatusButton* button = controlItem ? controlItem->button() : nullptr;
  if (!button) return;
  if (stripPanel) stripPanel->close();
  if (rowsPanel) rowsPanel->close(false);
  if (currentStyle(*this) == HiddenIconsStyle::stripInMenu) {
    button->setAction({});
    controlItem->setMenu(menu.get());
    return;
  }
  controlItem->setMenu(nullptr);
  button->setAction(weakly([](Manager& self, const platform::Event&) { self.controlButtonClicked(); }));
  button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                       platform::eventMask(platform::EventType::rightMouseUp));
}

void DodiRerManagerController::controlButtonClicked() {
  DodiRerDiag::eventLine("control button");
  const auto event = platform::InputState::currentEvent();
  const bool isRight = event && (event->type == platform::EventType::rightMouseDown ||
                                 event->type == platform::EventType::rightMouseUp ||
                                 (event->modifierFlags & platform::ModifierFlag::control) != 0);
  const HiddenIconsStyle style = currentStyle(*this);
  const bool panelUp = style == HiddenIconsStyle::list && rowsPanel && rowsPanel->shown;
  const bool stripShown = stripPanel && stripPanel->isShown();

  std::set<std::string> started;
  bool pileFull = false;
  if (isMac27() && !panelUp) {
    if (!stripShown) {
      for (const auto& owner : DodiRerIconOwners::iconOwners()) {
        if (!pileReading().ownerKnown(owner)) started.insert(owner);
      }
    }
    pileFull = pileReading().looksFull() && !stripShown && !collapsed;
  }

  // The click that closed a panel must not open it again at once.
  const auto swallowsReopen = [this, style, isRight] {
    if (style != HiddenIconsStyle::list) return !isRight && stripPanel && stripPanel->dismissGuard().shouldSwallowOpen();
    return rowsPanel && rowsPanel->dismissGuard.shouldSwallowOpen();
  };
  const auto showList = weakly([isRight](Manager& self) { self.showControlList(isRight); });
  const auto readMakingRoomOrShow = [this, isRight, showList] {
    if (isMac27() && pileMemory_->arrowOpens() && !collapsed && !pileReading().running() && !roomHeld()) {
      readPileMakingRoom(showList);
      return;
    }
    showControlList(isRight);
  };

  if (!started.empty()) {
    if (swallowsReopen()) return;
    DodiRerDiag::line("PILE started since the last read: " + joined(started, ", "));
    const std::string why = "an app started since the last read";
    if (collapsed) {
      readPileUnderCover(why, weakly([isRight](Manager& self) {
                           self.startSweepIfTight();
                           self.showControlList(isRight);
                         }));
    } else if (pileReading().looksFull()) {
      pileReading().noteLooksFull(false);
      readMakingRoomOrShow();
    } else {
      readApplePile(why, false, true, showList);
    }
    return;
  }
  if (!pileFull) {
    showControlList(isRight);
    return;
  }
  if (swallowsReopen()) return;
  pileReading().noteLooksFull(false);
  readMakingRoomOrShow();
}

void DodiRerManagerController::showControlList(bool isRight) {
  platform::StatusButton* button = controlItem ? controlItem->button() : nullptr;
  if (currentStyle(*this) == HiddenIconsStyle::list) {
    RowsPanelController& panel = makeRowsPanel();
    if (panel.shown) {
      panel.close(true);
      return;
    }
    if (panel.dismissGuard.shouldSwallowOpen()) return;
    panel.open(button);
    return;
  }

  refreshCache();
  auto cells = stripCells(listMemory_->curatedItems());
  if (isRight || cells.empty()) {
    if (stripPanel) {
      stripPanel->dismissGuard().record.reset();
      stripPanel->close();
    }
    if (!button) return;
    // The menu rides on the chevron only while this click tracks it. The style may change
    // while the menu is open; a chevron that should now carry the menu keeps it.
    const platform::WeakRef<const DodiRerManagerController> alive(this);
    controlItem->setMenu(menu.get());
    button->performClick();
    if (!alive.get() || currentStyle(*this) == HiddenIconsStyle::stripInMenu) return;
    controlItem->setMenu(nullptr);
    return;
  }
  if (!stripPanel) stripPanel = std::make_unique<HiddenIconStripPanelController>();
  if (stripPanel->isShown()) {
    stripPanel->close();
    return;
  }
  if (stripPanel->dismissGuard().shouldSwallowOpen()) return;
  stripPanel->show(std::move(cells), button);
}

RowsPanelController& DodiRerManagerController::makeRowsPanel() {
  if (rowsPanel) return *rowsPanel;
  auto panel = std::make_unique<RowsPanelController>();
  panel->rowsProvider = weakly([](Manager& self) { return self.chevronRows(); });
  panel->childrenProvider = weakly([](Manager& self, const RowsPanelRow& row) { return self.chevronChildren(row); });
  panel->iconProvider = weakly([](Manager& self, const RowsPanelRow& row) { return self.chevronIcon(row); });
  panel->staysOpenOnSelect = [](const RowsPanelRow& row) {
    return row.id.starts_with(RowProviders::kChevronTogglePrefix);
  };
  panel->onSelect = weakly([](Manager& self, const RowsPanelRow& row) { self.dispatchChevronRow(row); });
  rowsPanel = std::move(panel);
  return *rowsPanel;
}

bool DodiRerManagerController::packedCoverUsable() {
  if (!isMac27() || !platform::ScreenCapture::preflightAccess()) return false;
  return AppSettings::shared().flag(kTightSpacingKey, false) || !DodiRerBarGeometry::coverScreenHasNotch();
}

std::vector<RowsPanelRow> DodiRerManagerController::chevronRows() {
  if (!platform::Accessibility::isProcessTrusted()) return RowProviders::chevronPanelRows(false, {}, false, false);
  refreshCache();
  std::vector<ChevronMenuItem> entries;
  for (const auto& item : listMemory_->curatedItems()) entries.push_back({item.key, item.displayName, true});
  for (const auto& [look, button] : ownIconsInPile()) {
    if (!look.isControl) entries.push_back({std::string(kOwnKeyPrefix) + look.name, look.name, true});
  }
  return RowProviders::chevronPanelRows(true, entries, isMac27(), packedCoverUsable());
}

std::optional<std::vector<RowsPanelRow>> DodiRerManagerController::chevronChildren(const RowsPanelRow& row) {
  if (row.id != RowProviders::kChevronAddToListMenu) return std::nullopt;
  std::vector<ChevronMenuItem> entries;
  for (const auto& item : listMemory_->addToListItems()) {
    entries.push_back({item.key, item.displayName, listMemory_->listed(item.key)});
  }
  return RowProviders::chevronAddToListChildRows(entries);
}

std::optional<platform::Icon> DodiRerManagerController::chevronIcon(const RowsPanelRow& row) {
  const auto key = rowKey(row.id);
  if (!key) return std::nullopt;
  if (key->starts_with(kOwnKeyPrefix)) {
    for (const auto& [look, button] : ownIconsInPile()) {
      if (std::string(kOwnKeyPrefix) + look.name != *key) continue;
      auto symbol = platform::SymbolCatalogue::symbol(look.symbol, 14, platform::FontWeight::regular);
      if (symbol) symbol->isTemplate = true;
      return symbol;
    }
    return std::nullopt;
  }
  for (const auto& item : listMemory_->listItems()) {
    if (item.key == *key) return item.rowIcon.panelImage(16);
  }
  return std::nullopt;
}

void DodiRerManagerController::dispatchChevronRow(const RowsPanelRow& row) {
  const std::string& id = row.id;
  if (id.starts_with(RowProviders::kChevronOpenPrefix)) {
    const std::string key = id.substr(std::string_view(RowProviders::kChevronOpenPrefix).size());
    if (key.starts_with(kOwnKeyPrefix)) {
      for (const auto& [look, button] : ownIconsInPile()) {
        if (std::string(kOwnKeyPrefix) + look.name == key && button) {
          button->performClick();
          return;
        }
      }
      return;
    }
    for (const auto& item : listMemory_->listItems()) {
      if (item.key != key) continue;
      openItem(item.bundleID, item.detail, item.identifier, item.frame.minX(), false);
      return;
    }
    return;
  }
  if (id.starts_with(RowProviders::kChevronTogglePrefix)) {
    listMemory_->toggleMember(id.substr(std::string_view(RowProviders::kChevronTogglePrefix).size()));
    return;
  }
  if (id == kHideLeftId) {
    hideLeftOfSeparator();
  } else if (id == kShowAllId) {
    showAllIcons();
  } else if (id == kSettingsId) {
    if (onOpenSettings) onOpenSettings();
  } else if (id == kOpenAXId) {
    DodiRerCapture::askAccessibilityThenOpenSettings();
  } else if (id == RowsPanelRow::quit().id) {
    platform::SharedApplication::terminate();
  }
}

std::vector<std::string> DodiRerManagerController::ownIconsInApplePile() const {
  if (!coverOwnIconButtons) return {};
  const auto buttons = coverOwnIconButtons();
  std::vector<OwnIconRehomePlan::Icon> icons;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    icons.push_back({"o" + std::to_string(i), buttons[i].frame.minX(), buttons[i].frame.maxX()});
  }
  std::optional<OwnIconRehomePlan::Span> arrow;
  if (const auto frame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame) {
    arrow = OwnIconRehomePlan::Span{frame->minX(), frame->maxX()};
  }
  const auto onArrow = OwnIconRehomePlan::onArrow(icons, arrow);
  // Every own icon on the arrow at once is a misreading, not a pile.
  if (onArrow.size() >= buttons.size()) return {};
  std::vector<std::string> ids;
  for (const auto& icon : icons) {
    if (onArrow.contains(icon.id)) ids.push_back(icon.id);
  }
  return ids;
}

std::vector<std::pair<ApplePileBar::OwnIconLook, platform::StatusButton*>> DodiRerManagerController::ownIconsInPile()
    const {
  const auto ids = ownIconsInApplePile();
  if (ids.empty() || !coverOwnIconButtons) return {};
  const auto buttons = coverOwnIconButtons();
  std::vector<std::pair<ApplePileBar::OwnIconLook, platform::StatusButton*>> pile;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (std::ranges::find(ids, "o" + std::to_string(i)) == ids.end()) continue;
    pile.emplace_back(ApplePileBar::ownIconLook(buttons[i].label), buttons[i].button);
  }
  return pile;
}

std::vector<std::pair<std::string, HiddenIconStripView::Cell>> DodiRerManagerController::ownPileCells() const {
  std::vector<std::pair<std::string, HiddenIconStripView::Cell>> cells;
  for (const auto& [look, button] : ownIconsInPile()) {
    auto click = [name = look.name, weakButton = platform::WeakRef<platform::StatusButton>(button)] {
      DodiRerDiag::eventLine("PILEBAR opened our own " + name);
      if (auto* live = weakButton.get()) live->performClick();
    };
    cells.emplace_back(std::string(kOwnKeyPrefix) + look.name,
                       HiddenIconStripView::Cell{BarRowIcon::symbol(look.symbol), look.name, std::move(click)});
  }
  return cells;
}
