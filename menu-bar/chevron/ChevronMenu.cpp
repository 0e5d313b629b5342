// The chevron: what a click on it does in each hidden-icons style, the reads of the system's
// overflow it starts first, the rows panel and the strip it opens, and the drop-down menu,
// rebuilt each time it is about to open; a pick anywhere there opens the item.

#include "menu-bar/chevron/ChevronMenu.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/KeyHighlightableMenuRow.h"
#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/chevron/DodiRerRowView.h"
#include "menu-bar/chevron/HiddenIconStripPanelController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "menu-bar/pile/PileReading.h"
#include "platform/Accessibility.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <any>

namespace {

using Manager = DodiRerManagerController;

// Sets the program's own icons apart from other applications' items. It is followed by the icon's
// name, and that whole text is the key an open row carries after its own prefix.
constexpr std::string_view kOwnKeyPrefix = "own:";
// dispatchChevronRow compares row ids with these four; an id that matches none of its cases does
// nothing.
constexpr std::string_view kHideLeftId = "chevron.hideleft";
constexpr std::string_view kShowAllId = "chevron.showall";
constexpr std::string_view kSettingsId = "chevron.settings";
constexpr std::string_view kOpenAXId = "chevron.openax";

// A callback that runs `body` on the chevron while it lives; once it is gone the callback
// does nothing or answers an empty value.
template <class Body>
auto weakly(ChevronMenu& chevron, Body body) {
  // The callback holds only a weak reference, so it neither keeps the chevron alive nor touches it
  // after its end. A body that returns a value needs a type that can be default-constructed, since
  // that is the answer once the chevron is gone.
  return [weak = platform::WeakRef<ChevronMenu>(&chevron), body](auto&&... args) {
    using Result = decltype(body(std::declval<ChevronMenu&>(), std::forward<decltype(args)>(args)...));
    if (auto* self = weak.get()) return body(*self, std::forward<decltype(args)>(args)...);
    if constexpr (!std::is_void_v<Result>) return Result{};
  };
}

// The key of an open or toggle row; none for other rows.
std::optional<std::string> rowKey(const std::string& id) {
  for (const std::string_view prefix :
       {std::string_view(RowProviders::kChevronOpenPrefix), std::string_view(RowProviders::kChevronTogglePrefix)}) {
    if (id.starts_with(prefix)) return id.substr(prefix.size());
  }
  return std::nullopt;
}

// The set is walked in sorted order, so "b" and "a" give "a, b" with the separator only between
// texts.
std::string joined(const std::set<std::string>& texts, const std::string& separator) {
  std::string out;
  for (const auto& text : texts) {
    if (!out.empty()) out += separator;
    out += text;
  }
  return out;
}

std::unique_ptr<platform::MenuItem> disabledItem(const std::string& title) {
  auto item = std::make_unique<platform::MenuItem>(title);
  item->setEnabled(false);
  return item;
}

std::unique_ptr<platform::MenuItem> quitItem() {
  return std::make_unique<platform::MenuItem>("Quit Quorvel",
                                              [](platform::MenuItem&) { platform::SharedApplication::terminate(); });
}

}  // namespace

// The menu is made once and kept for the chevron's whole life, because the status item is handed
// its raw pointer.
ChevronMenu::ChevronMenu(Needs needs) : needs_(std::move(needs)), menu_(std::make_unique<platform::Menu>()) {}

ChevronMenu::~ChevronMenu() = default;

// Sets up the chevron for the current style and has to run again when the style changes. Any strip
// or rows panel is closed first, since it may belong to the style just left. With stripInMenu the
// status item carries the menu and the button has no action; in the other styles the menu is taken
// off so that a click reaches controlButtonClicked.
void ChevronMenu::applyControlInteraction() {
  platform::StatusButton* button = needs_.controlItem() ? needs_.controlItem()->button() : nullptr;
  if (!button) return;
  if (stripPanel_) stripPanel_->close();
  if (rowsPanel_) rowsPanel_->close(false);
  if (currentStyle() == HiddenIconsStyle::stripInMenu) {
    button->setAction({});
    needs_.controlItem()->setMenu(menu_.get());
    return;
  }
  needs_.controlItem()->setMenu(nullptr);
  // Both buttons are reported, on release, so that the click handler can tell a right click from a
  // left one.
  button->setAction(weakly(*this, [](ChevronMenu& self, const platform::Event&) { self.controlButtonClicked(); }));
  button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                       platform::eventMask(platform::EventType::rightMouseUp));
}

// Decides whether the system's overflow has to be read before the list is shown. From macOS 27
// there are two reasons for a read: an icon owner the last reading does not know, or a pile that
// looks full. Without either, or when the click is meant to close something already open, control
// passes straight to showControlList.
void ChevronMenu::controlButtonClicked() {
  DodiRerDiag::eventLine("control button");
  const auto event = platform::InputState::currentEvent();
  // A click with Control held counts as a right click, and with no current event the click counts
  // as a left one.
  const bool isRight = event && (event->type == platform::EventType::rightMouseDown ||
                                 event->type == platform::EventType::rightMouseUp ||
                                 (event->modifierFlags & platform::ModifierFlag::control) != 0);
  const HiddenIconsStyle style = currentStyle();
  // With the list panel up, the click only closes it, so neither reason for a read is looked for.
  const bool panelUp = style == HiddenIconsStyle::list && rowsPanel_ && rowsPanel_->shown;
  const bool stripShown = stripPanel_ && stripPanel_->isShown();

  std::set<std::string> started;
  bool pileFull = false;
  if (Manager::isMac27() && !panelUp) {
    // A strip on screen likewise rules out both reasons, and showControlList then closes it
    // without a wait.
    if (!stripShown) {
      for (const auto& owner : DodiRerIconOwners::iconOwners()) {
        if (!needs_.pileReading.ownerKnown(owner)) started.insert(owner);
      }
    }
    pileFull = needs_.pileReading.looksFull() && !stripShown && !needs_.collapsed();
  }

  // The click that closed a panel must not open it again at once.
  const auto swallowsReopen = [this, style, isRight] {
    // Outside the list style a right click opens the menu and not the strip, so the strip's guard
    // applies to left clicks only. In the list style both buttons open the same panel, so its
    // guard applies to both.
    if (style != HiddenIconsStyle::list)
      return !isRight && stripPanel_ && stripPanel_->dismissGuard().shouldSwallowOpen();
    return rowsPanel_ && rowsPanel_->dismissGuard.shouldSwallowOpen();
  };
  // The read may finish after this method has returned, so the callback is weak and carries its
  // own copy of isRight.
  const auto showList = weakly(*this, [isRight](ChevronMenu& self) { self.showControlList(isRight); });
  // Room is made only when the arrow can be opened, the icons are not collapsed, no read is
  // running and the room is not already held. Otherwise the list is shown at once from what is
  // known. This lambda captures the chevron directly, which holds because it is only called before
  // this method returns.
  const auto readMakingRoomOrShow = [this, isRight, showList] {
    if (Manager::isMac27() && needs_.arrowOpens() && !needs_.collapsed() && !needs_.pileReading.running() &&
        !needs_.roomHeld()) {
      needs_.pileReading.readPileMakingRoom(showList);
      return;
    }
    showControlList(isRight);
  };

  // New owners are dealt with before a full pile. The guard is asked before any read starts, so a
  // click that has just dismissed a panel does not set off a read either.
  if (!started.empty()) {
    if (swallowsReopen()) return;
    DodiRerDiag::line("PILE started since the last read: " + joined(started, ", "));
    const std::string why = "an app started since the last read";
    // There are three ways to read. While collapsed it happens under the cover, with
    // startSweepIfTight before the list; a pile that looks full goes through the read that makes
    // room; anything else takes the plain read.
    if (needs_.collapsed()) {
      needs_.pileReading.readPileUnderCover(why, weakly(*this, [isRight](ChevronMenu& self) {
                                              self.needs_.startSweepIfTight();
                                              self.showControlList(isRight);
                                            }));
    } else if (needs_.pileReading.looksFull()) {
      // The mark is taken down before the read, so the next click does not start another one on
      // the strength of the same mark.
      needs_.pileReading.noteLooksFull(false);
      readMakingRoomOrShow();
    } else {
      needs_.pileReading.readApplePile(why, false, true, showList);
    }
    return;
  }
  if (!pileFull) {
    showControlList(isRight);
    return;
  }
  // No new owner, but the pile looks full: the same guard and the same clearing of the mark apply
  // as above.
  if (swallowsReopen()) return;
  needs_.pileReading.noteLooksFull(false);
  readMakingRoomOrShow();
}

// Works as a toggle: a panel or strip that is showing is closed, and otherwise one is opened
// unless the guard swallows the click. In the list style isRight plays no part. In the other
// styles a right click, or a list with nothing in it, gets the drop-down menu.
void ChevronMenu::showControlList(bool isRight) {
  platform::StatusButton* button = needs_.controlItem() ? needs_.controlItem()->button() : nullptr;
  if (currentStyle() == HiddenIconsStyle::list) {
    RowsPanelController& panel = makeRowsPanel();
    // Asked before the guard, because a panel still on screen must close whatever the guard says.
    if (panel.shown) {
      panel.close(true);
      return;
    }
    if (panel.dismissGuard.shouldSwallowOpen()) return;
    panel.open(button);
    return;
  }

  // The refresh comes before the cells are built, so they are made from the current census.
  needs_.refreshCache();
  auto cells = stripCells(needs_.listMemory.curatedItems());
  if (isRight || cells.empty()) {
    if (stripPanel_) {
      stripPanel_->dismissGuard().record.reset();
      stripPanel_->close();
    }
    if (!button) return;
    // The menu rides on the chevron only while this click tracks it. The style may change
    // while the menu is open; a chevron that should now carry the menu keeps it.
    const platform::WeakRef<const ChevronMenu> alive(this);
    needs_.controlItem()->setMenu(menu_.get());
    button->performClick();
    // Picks in the menu run while performClick is still on the stack and may end the chevron, so
    // the weak reference is asked before any member is touched.
    if (!alive.get() || currentStyle() == HiddenIconsStyle::stripInMenu) return;
    needs_.controlItem()->setMenu(nullptr);
    return;
  }
  // Made on first use and then reused, so its dismiss guard remembers the last closing from one
  // click to the next.
  if (!stripPanel_) stripPanel_ = std::make_unique<HiddenIconStripPanelController>();
  if (stripPanel_->isShown()) {
    stripPanel_->close();
    return;
  }
  if (stripPanel_->dismissGuard().shouldSwallowOpen()) return;
  stripPanel_->show(std::move(cells), button);
}

// Builds the rows panel on first use and keeps it. The panel holds no rows of its own from here:
// it asks the chevron through the weak callbacks, and a pick comes back through
// dispatchChevronRow.
RowsPanelController& ChevronMenu::makeRowsPanel() {
  if (rowsPanel_) return *rowsPanel_;
  auto panel = std::make_unique<RowsPanelController>();
  panel->rowsProvider = weakly(*this, [](ChevronMenu& self) { return self.chevronRows(); });
  panel->childrenProvider =
      weakly(*this, [](ChevronMenu& self, const RowsPanelRow& row) { return self.chevronChildren(row); });
  panel->iconProvider = weakly(*this, [](ChevronMenu& self, const RowsPanelRow& row) { return self.chevronIcon(row); });
  // Ticking an entry leaves the panel open, so several can be ticked in a row.
  panel->staysOpenOnSelect = [](const RowsPanelRow& row) {
    return row.id.starts_with(RowProviders::kChevronTogglePrefix);
  };
  panel->onSelect = weakly(*this, [](ChevronMenu& self, const RowsPanelRow& row) { self.dispatchChevronRow(row); });
  rowsPanel_ = std::move(panel);
  return *rowsPanel_;
}

// Without the Accessibility permission the rows are built from no entries, and neither the cache
// nor the list is touched. Otherwise the curated items come first and the program's own icons in
// the pile follow.
std::vector<RowsPanelRow> ChevronMenu::chevronRows() {
  if (!platform::Accessibility::isProcessTrusted()) return RowProviders::chevronPanelRows(false, {}, false, false);
  needs_.refreshCache();
  std::vector<ChevronMenuItem> entries;
  for (const auto& item : needs_.listMemory.curatedItems()) entries.push_back({item.key, item.displayName, true});
  for (const auto& [look, button] : ownIconsInPile()) {
    // The control icon is the chevron itself, so it gets no row in its own panel.
    if (!look.isControl) entries.push_back({std::string(kOwnKeyPrefix) + look.name, look.name, true});
  }
  return RowProviders::chevronPanelRows(true, entries, Manager::isMac27(), HideSettings::packedCoverUsable());
}

std::optional<std::vector<RowsPanelRow>> ChevronMenu::chevronChildren(const RowsPanelRow& row) {
  // Only the row for adding to the list has children. Nullopt means "no submenu", which differs
  // from a submenu with no entries.
  if (row.id != RowProviders::kChevronAddToListMenu) return std::nullopt;
  std::vector<ChevronMenuItem> entries;
  for (const auto& item : needs_.listMemory.addToListItems()) {
    entries.push_back({item.key, item.displayName, needs_.listMemory.listed(item.key)});
  }
  return RowProviders::chevronAddToListChildRows(entries);
}

std::optional<platform::Icon> ChevronMenu::chevronIcon(const RowsPanelRow& row) {
  const auto key = rowKey(row.id);
  if (!key) return std::nullopt;
  // The icon is looked up again by name on each request, so one that has left the pile has no
  // picture. The 14 points match what panelImage(16) gives other symbols, which it draws at 16 -
  // 2.
  if (key->starts_with(kOwnKeyPrefix)) {
    for (const auto& [look, button] : ownIconsInPile()) {
      if (std::string(kOwnKeyPrefix) + look.name != *key) continue;
      auto symbol = platform::SymbolCatalogue::symbol(look.symbol, 14, platform::FontWeight::regular);
      if (symbol) symbol->isTemplate = true;
      return symbol;
    }
    return std::nullopt;
  }
  // The key may come from an open row or a toggle row; both are looked up in the same list.
  for (const auto& item : needs_.listMemory.listItems()) {
    if (item.key == *key) return item.rowIcon.panelImage(16);
  }
  return std::nullopt;
}

// Prefixed ids are handled first and carry the item's key after the prefix; the fixed ids follow.
// Items are looked up again at the moment of the pick, so a row whose item has gone in the
// meantime does nothing.
void ChevronMenu::dispatchChevronRow(const RowsPanelRow& row) {
  const std::string& id = row.id;
  if (id.starts_with(RowProviders::kChevronOpenPrefix)) {
    const std::string key = id.substr(std::string_view(RowProviders::kChevronOpenPrefix).size());
    if (key.starts_with(kOwnKeyPrefix)) {
      for (const auto& [look, button] : ownIconsInPile()) {
        // An entry without a button is passed over, and the pick then ends without a click.
        if (std::string(kOwnKeyPrefix) + look.name == key && button) {
          button->performClick();
          return;
        }
      }
      return;
    }
    for (const auto& item : needs_.listMemory.listItems()) {
      if (item.key != key) continue;
      needs_.openItem(item.bundleID, item.detail, item.identifier, item.frame.minX(), false);
      return;
    }
    return;
  }
  if (id.starts_with(RowProviders::kChevronTogglePrefix)) {
    needs_.listMemory.toggleMember(id.substr(std::string_view(RowProviders::kChevronTogglePrefix).size()));
    return;
  }
  if (id == kHideLeftId) {
    needs_.hideLeftOfSeparator();
  } else if (id == kShowAllId) {
    needs_.showAllIcons();
  } else if (id == kSettingsId) {
    if (needs_.openSettings) needs_.openSettings();
  } else if (id == kOpenAXId) {
    DodiRerCapture::askAccessibilityThenOpenSettings();
  } else if (id == RowsPanelRow::quit().id) {
    platform::SharedApplication::terminate();
  }
}

// Finds which of the program's own icons sit on the system's overflow arrow by comparing
// horizontal spans. The ids are positions in the button list, "o0", "o1" and so on, so they mean
// something only for a list in the same order.
std::vector<std::string> ChevronMenu::ownIconsInApplePile() const {
  if (!needs_.ownIconButtons) return {};
  const auto buttons = needs_.ownIconButtons();
  std::vector<OwnIconRehomePlan::Icon> icons;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    icons.push_back({"o" + std::to_string(i), buttons[i].frame.minX(), buttons[i].frame.maxX()});
  }
  std::optional<OwnIconRehomePlan::Span> arrow;
  if (const auto frame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame) {
    arrow = OwnIconRehomePlan::Span{frame->minX(), frame->maxX()};
  }
  // With three icons, two on the arrow are reported while three out of three give none. The test
  // below also returns early when there are no buttons at all.
  const auto onArrow = OwnIconRehomePlan::onArrow(icons, arrow);
  // Every own icon on the arrow at once is a misreading, not a pile.
  if (onArrow.size() >= buttons.size()) return {};
  std::vector<std::string> ids;
  // Walking the icons instead of the set returns the ids in button order.
  for (const auto& icon : icons) {
    if (onArrow.contains(icon.id)) ids.push_back(icon.id);
  }
  return ids;
}

// Pairs each own icon in the pile with its button. The buttons are fetched a second time and
// matched by position, so this relies on ownIconButtons giving the same order in both calls. The
// pointers are borrowed; code that keeps one has to hold it weakly, as ownPileCells does.
std::vector<std::pair<ApplePileBar::OwnIconLook, platform::StatusButton*>> ChevronMenu::ownIconsInPile() const {
  const auto ids = ownIconsInApplePile();
  if (ids.empty() || !needs_.ownIconButtons) return {};
  const auto buttons = needs_.ownIconButtons();
  std::vector<std::pair<ApplePileBar::OwnIconLook, platform::StatusButton*>> pile;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (std::ranges::find(ids, "o" + std::to_string(i)) == ids.end()) continue;
    pile.emplace_back(ApplePileBar::ownIconLook(buttons[i].label), buttons[i].button);
  }
  return pile;
}

std::vector<std::pair<std::string, HiddenIconStripView::Cell>> ChevronMenu::ownPileCells() const {
  std::vector<std::pair<std::string, HiddenIconStripView::Cell>> cells;
  for (const auto& [look, button] : ownIconsInPile()) {
    // A cell can outlive the button it stands for, so the click holds the button weakly and copies
    // the name.
    auto click = [name = look.name, weakButton = platform::WeakRef<platform::StatusButton>(button)] {
      DodiRerDiag::eventLine("PILEBAR opened our own " + name);
      if (auto* live = weakButton.get()) live->performClick();
    };
    cells.emplace_back(std::string(kOwnKeyPrefix) + look.name,
                       HiddenIconStripView::Cell{BarRowIcon::symbol(look.symbol), look.name, std::move(click)});
  }
  return cells;
}

// Empties the menu and builds it anew, so nothing in it is carried over from the last opening.
// Without the Accessibility permission it stops at a notice, the way to the settings and Quit,
// before the cache or the list is used.
void ChevronMenu::fillMenu(platform::Menu& target) {
  target.removeAllItems();
  if (!platform::Accessibility::isProcessTrusted()) {
    target.addItem(disabledItem("Accessibility Permission Needed"));
    target.addItem("Open Accessibility Settings…",
                   weakly(*this, [](ChevronMenu& self, platform::MenuItem&) { self.needs_.openAXSettings(); }));
    target.addItem(platform::MenuItem::separator());
    target.addItem(quitItem());
    return;
  }

  needs_.refreshCache();
  // Before macOS 27 the icons are hidden left of the separator, so the title shows its glyph and
  // the line below tells how to drag. From 27 the title depends on whether the packed cover can be
  // used.
  const std::string hideTitle = !Manager::isMac27()            ? "Hide Left Of \u2502"
                                : HideSettings::packedCoverUsable() ? "Hide Icons"
                                                               : "Hide Icons Left Of Quorvel";
  target.addItem(
      separatorGlyphItem(hideTitle, weakly(*this, [](ChevronMenu& self) { self.needs_.hideLeftOfSeparator(); })));
  if (!Manager::isMac27()) target.addItem(disabledItem("\u2318-drag left of \u2502"));
  target.addItem(platform::MenuItem::separator());

  const HiddenIconsStyle style = currentStyle();
  // The floating bar style gets no items in the menu. The list style gets one row per item, and
  // the remaining styles get a single item whose view is a strip.
  if (style != HiddenIconsStyle::floatingBar) {
    const auto items = needs_.listMemory.curatedItems();
    if (items.empty()) {
      target.addItem(disabledItem("Nothing Hidden Yet"));
    } else if (style == HiddenIconsStyle::list) {
      for (const auto& item : items) target.addItem(accessRow(item));
    } else {
      // The view is given its frame here, worked out from the number of cells it holds, before it
      // is moved into the menu item.
      auto strip = std::make_unique<HiddenIconStripView>(stripCells(items), false, true);
      const platform::Size size = HiddenIconStripView::intrinsicSize(strip->cells().size(), true);
      strip->setFrame(platform::Rect{0, 0, size.width, size.height});
      auto holder = std::make_unique<platform::MenuItem>();
      holder->setView(std::move(strip));
      target.addItem(std::move(holder));
    }
    target.addItem(platform::MenuItem::separator());
  }

  target.addItem(manageSubmenuItem());
  target.addItem("Show All Icons",
                 weakly(*this, [](ChevronMenu& self, platform::MenuItem&) { self.needs_.showAllIcons(); }));
  target.addItem("Settings…", weakly(*this, [](ChevronMenu& self, platform::MenuItem&) { self.openSettingsTapped(); }));
  target.addItem(platform::MenuItem::separator());
  target.addItem(quitItem());
}

std::unique_ptr<platform::MenuItem> ChevronMenu::separatorGlyphItem(const std::string& title,
                                                                    std::function<void()> action) {
  auto item = std::make_unique<platform::MenuItem>(title, [action = std::move(action)](platform::MenuItem&) {
    if (action) action();
  });
  // The glyph stands for the separator item on the bar, which is drawn in bold.
  item->setBoldText("\u2502");
  return item;
}

// The callbacks copy the fields they need instead of referring to the item, which belongs to a
// list that is gone by the time of the click. A left click opens the item and a right click offers
// the actions. The nullopt means the row has no tick, unlike the rows of the submenu.
std::unique_ptr<platform::MenuItem> ChevronMenu::accessRow(const BarItem& item) {
  auto onClick = weakly(
      *this, [bundleID = item.bundleID, detail = item.detail, identifier = item.identifier, minX = item.frame.minX()](
                 ChevronMenu& self) { self.needs_.openItem(bundleID, detail, identifier, minX, false); });
  auto onRightClick =
      weakly(*this, [key = item.key, name = item.displayName, bundleID = item.bundleID,
                     isSystem = item.isSystem](ChevronMenu& self) { self.showActions(key, name, bundleID, isSystem); });
  auto row = std::make_unique<platform::MenuItem>();
  row->setView(std::make_unique<DodiRerRowView>(item.displayName, item.rowIcon, std::nullopt, std::move(onClick),
                                                std::move(onRightClick)));
  return row;
}

// Gives one cell per item in the same order. Each cell copies what openItem needs, so it works
// after the items have gone.
std::vector<HiddenIconStripView::Cell> ChevronMenu::stripCells(const std::vector<BarItem>& items) {
  std::vector<HiddenIconStripView::Cell> cells;
  cells.reserve(items.size());
  for (const auto& item : items) {
    cells.push_back({item.rowIcon, item.displayName,
                     weakly(*this, [bundleID = item.bundleID, detail = item.detail, identifier = item.identifier,
                                    minX = item.frame.minX()](ChevronMenu& self) {
                       self.needs_.openItem(bundleID, detail, identifier, minX, false);
                     })});
  }
  return cells;
}

// Builds the submenu in which a left click on a row puts the item on the list or takes it off, and
// a right click offers the same actions as a row of the main menu. The tick shows the state at the
// time of building.
std::unique_ptr<platform::MenuItem> ChevronMenu::manageSubmenuItem() {
  auto chooser = std::make_unique<platform::Menu>();
  const auto items = needs_.listMemory.addToListItems();
  for (const auto& item : items) {
    auto onClick = weakly(*this, [key = item.key](ChevronMenu& self) { self.needs_.listMemory.toggleMember(key); });
    auto onRightClick =
        weakly(*this, [key = item.key, name = item.displayName, bundleID = item.bundleID, isSystem = item.isSystem](
                          ChevronMenu& self) { self.showActions(key, name, bundleID, isSystem); });
    auto row = std::make_unique<platform::MenuItem>();
    row->setView(std::make_unique<DodiRerRowView>(item.displayName, item.rowIcon, needs_.listMemory.listed(item.key),
                                                  std::move(onClick), std::move(onRightClick)));
    chooser->addItem(std::move(row));
  }
  // A placeholder keeps the submenu from opening empty.
  if (items.empty()) chooser->addItem(disabledItem("No Menu-Bar Items Detected"));
  auto holder = std::make_unique<platform::MenuItem>("Add To List");
  holder->setSubmenu(std::move(chooser));
  return holder;
}

// Builds the menu of actions for one item. What an action works on travels as the represented
// object of its menu item: the key for renaming and listing, the bundle identifier for quitting.
// The menu is shared because the queued call below must keep it alive after this method returns.
void ChevronMenu::showActions(const std::string& key, const std::string& name, const std::string& bundleID,
                              bool isSystem) {
  auto actions = std::make_shared<platform::Menu>();
  actions->addItem(disabledItem(name));
  actions->addItem(platform::MenuItem::separator());
  auto& rename = actions->addItem("Rename…", weakly(*this, [](ChevronMenu& self, platform::MenuItem& sender) {
                                    if (const auto key = actionKey(sender)) self.needs_.listMemory.rename(*key);
                                  }));
  rename.setRepresentedObject(key);
  // The state is fixed when the menu is built and captured, so the action does what its title says
  // even if the list changes while the menu is open.
  const bool listed = needs_.listMemory.listed(key);
  auto& listing = actions->addItem(listed ? "Remove From List" : "Add To List",
                                   weakly(*this, [listed](ChevronMenu& self, platform::MenuItem& sender) {
                                     const auto key = actionKey(sender);
                                     if (!key) return;
                                     if (listed) {
                                       self.needs_.listMemory.remove(*key);
                                     } else {
                                       self.needs_.listMemory.add(*key);
                                     }
                                   }));
  listing.setRepresentedObject(key);
  // System items get no Quit entry.
  if (!isSystem) {
    auto& quit = actions->addItem(
        "Quit", weakly(*this, [](ChevronMenu& self, platform::MenuItem& sender) { self.quitApp(sender); }));
    quit.setRepresentedObject(bundleID);
  }
  // The right click that asked for this has closed the drop-down; the new menu opens after it.
  platform::MainQueue::async([actions] { actions->popUp(nullptr, platform::InputState::mouseLocation()); });
}

void ChevronMenu::openSettingsTapped() {
  if (needs_.openSettings) needs_.openSettings();
}

// The represented object must hold exactly a std::string; the pointer form of any_cast gives null
// for anything else instead of throwing. If several processes share the identifier, only the first
// is asked to end, and if none is running nothing happens.
void ChevronMenu::quitApp(platform::MenuItem& sender) {
  const auto* bundleID = std::any_cast<std::string>(&sender.representedObject());
  if (!bundleID) return;
  const auto running = platform::Workspace::runningApplications(*bundleID);
  if (running.empty()) return;
  (void)platform::Workspace::terminate(running.front().processIdentifier);
}

// Reads back the key that showActions stored; an item without one gives nullopt, and its action
// then does nothing.
std::optional<std::string> ChevronMenu::actionKey(const platform::MenuItem& sender) {
  if (const auto* key = std::any_cast<std::string>(&sender.representedObject())) return *key;
  return std::nullopt;
}
