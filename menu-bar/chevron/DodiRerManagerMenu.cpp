// The chevron's drop-down menu: rebuilt each time it is about to open, from the list memory and
// the hidden-icons style; a pick there, in the strip or in the rows panel opens the item.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/KeyHighlightableMenuRow.h"
#include "menu-bar/chevron/DodiRerRowView.h"
#include "menu-bar/list/ListMemory.h"
#include "platform/Accessibility.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/SharedApplication.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <any>

namespace {

using Manager = DodiRerManagerController;

// Serves for text that can't be picked: the permission notice, the drag hint, the empty-list lines
// and the name heading the right-click menu.
std::unique_ptr<platform::MenuItem> disabledItem(const std::string& title) {
  auto item = std::make_unique<platform::MenuItem>(title);
  item->setEnabled(false);
  return item;
}

// The key a menu action works on; a sender without a string carries none.
std::optional<std::string> senderKey(const platform::MenuItem& sender) {
  // The pointer form of `any_cast` gives null for an empty or differently typed value where the
  // reference form would throw. The match is on the exact type, so a key has to be stored as
  // `std::string`; a stored `const char*` would count as no key.
  if (const auto* key = std::any_cast<std::string>(&sender.representedObject())) return *key;
  return std::nullopt;
}

std::unique_ptr<platform::MenuItem> quitItem() {
  return std::make_unique<platform::MenuItem>("Quit Quorvel",
                                              [](platform::MenuItem&) { platform::SharedApplication::terminate(); });
}

}  // namespace

// Starts from an empty menu, so repeated openings don't pile up duplicate rows. Each row copies
// what it needs for its click, because the item vectors read here are gone by the time one is
// picked.
void DodiRerManagerController::menuNeedsUpdate(platform::Menu& target) {
  target.removeAllItems();
  // Without the permission the menu stops at this short form: neither the cache nor the list is
  // touched, and only the way to the settings and the quit item are offered.
  if (!platform::Accessibility::isProcessTrusted()) {
    target.addItem(disabledItem("Accessibility Permission Needed"));
    target.addItem("Open Accessibility Settings…",
                   weakly([](Manager& self, platform::MenuItem&) { self.openAXSettings(); }));
    target.addItem(platform::MenuItem::separator());
    target.addItem(quitItem());
    return;
  }

  // Keep this ahead of `curatedItems` and `addToListItems`, which supply the rows further down.
  refreshCache();
  // Only the first title contains the "│" that `separatorGlyphItem` sets in bold. When `isMac27()`
  // holds, the wording depends on `packedCoverUsable()`: "Hide Icons" if it is true, otherwise the
  // title that names Quorvel as the boundary.
  const std::string hideTitle = !isMac27()            ? "Hide Left Of \u2502"
                                : packedCoverUsable() ? "Hide Icons"
                                                      : "Hide Icons Left Of Quorvel";
  target.addItem(separatorGlyphItem(hideTitle, weakly([](Manager& self) { self.hideLeftOfSeparator(); })));
  // Goes with the "│" title above, under the same condition, since it refers to the same glyph.
  if (!isMac27()) target.addItem(disabledItem("\u2318-drag left of \u2502"));
  target.addItem(platform::MenuItem::separator());

  const HiddenIconsStyle style = hiddenIconsStyle ? hiddenIconsStyle() : HiddenIconsStyle::list;
  // In `floatingBar` the whole block is skipped along with its closing separator, so the separator
  // added just before it leads straight to "Add To List" and two never meet.
  if (style != HiddenIconsStyle::floatingBar) {
    const auto items = listMemory_->curatedItems();
    if (items.empty()) {
      target.addItem(disabledItem("Nothing Hidden Yet"));
    } else if (style == HiddenIconsStyle::list) {
      for (const auto& item : items) target.addItem(accessRow(item));
    } else {
      // The size is computed from the cell count and the frame set while `strip` still owns the
      // view; after the move into `holder` the pointer is null. The `true` given to the
      // constructor and to `intrinsicSize` should stay the same in both, so that the frame fits
      // the layout. All the items share this one menu item.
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
  target.addItem("Show All Icons", weakly([](Manager& self, platform::MenuItem&) { self.showAllIcons(); }));
  target.addItem("Settings…", weakly([](Manager& self, platform::MenuItem&) { self.openSettingsTapped(); }));
  target.addItem(platform::MenuItem::separator());
  target.addItem(quitItem());
}

void DodiRerManagerController::willHighlight(platform::Menu& target, platform::MenuItem* item) {
  updateMenuKeyHighlight(item, target);
}

std::unique_ptr<platform::MenuItem> DodiRerManagerController::separatorGlyphItem(const std::string& title,
                                                                                 std::function<void()> action) {
  // The action is moved into the handler, which therefore owns it for as long as the item lives;
  // an empty action makes the click do nothing instead of throwing.
  auto item = std::make_unique<platform::MenuItem>(title, [action = std::move(action)](platform::MenuItem&) {
    if (action) action();
  });
  // The glyph stands for the separator item on the bar, which is drawn in bold.
  item->setBoldText("\u2502");
  return item;
}

std::unique_ptr<platform::MenuItem> DodiRerManagerController::accessRow(const BarItem& item) {
  // The fields are captured by value because `item` refers into a vector that ends with the fill.
  // `minX` is thus the position recorded when the menu was built, not the one at the click.
  auto onClick = weakly([bundleID = item.bundleID, detail = item.detail, identifier = item.identifier,
                         minX = item.frame.minX()](Manager& self) {
    self.openItem(bundleID, detail, identifier, minX, false);
  });
  auto onRightClick = weakly([key = item.key, name = item.displayName, bundleID = item.bundleID,
                              isSystem = item.isSystem](Manager& self) { self.showActions(key, name, bundleID, isSystem); });
  auto row = std::make_unique<platform::MenuItem>();
  // The `nullopt` marks a row with no listed state, unlike the chooser's rows in
  // `manageSubmenuItem`, which pass true or false there.
  row->setView(std::make_unique<DodiRerRowView>(item.displayName, item.rowIcon, std::nullopt, std::move(onClick),
                                                std::move(onRightClick)));
  return row;
}

// Cells keep the order of `items` and carry an open action only; the right-click actions of
// `accessRow` have no counterpart here.
std::vector<HiddenIconStripView::Cell> DodiRerManagerController::stripCells(const std::vector<BarItem>& items) {
  std::vector<HiddenIconStripView::Cell> cells;
  cells.reserve(items.size());
  for (const auto& item : items) {
    cells.push_back({item.rowIcon, item.displayName,
                     weakly([bundleID = item.bundleID, detail = item.detail, identifier = item.identifier,
                             minX = item.frame.minX()](Manager& self) {
                       self.openItem(bundleID, detail, identifier, minX, false);
                     })});
  }
  return cells;
}

std::unique_ptr<platform::MenuItem> DodiRerManagerController::manageSubmenuItem() {
  auto chooser = std::make_unique<platform::Menu>();
  const auto items = listMemory_->addToListItems();
  for (const auto& item : items) {
    // A click flips membership, so the same row adds an unlisted item and removes a listed one.
    // Only the key is captured, and the list is looked up at the click.
    auto onClick = weakly([key = item.key](Manager& self) { self.listMemory().toggleMember(key); });
    auto onRightClick = weakly([key = item.key, name = item.displayName, bundleID = item.bundleID,
                                isSystem = item.isSystem](Manager& self) { self.showActions(key, name, bundleID, isSystem); });
    auto row = std::make_unique<platform::MenuItem>();
    // The listed state is read as the row is built; a later fill of the drop-down makes new rows
    // and reads it again.
    row->setView(std::make_unique<DodiRerRowView>(item.displayName, item.rowIcon, listMemory_->listed(item.key),
                                                  std::move(onClick), std::move(onRightClick)));
    chooser->addItem(std::move(row));
  }
  if (items.empty()) chooser->addItem(disabledItem("No Menu-Bar Items Detected"));
  auto holder = std::make_unique<platform::MenuItem>("Add To List");
  holder->setSubmenu(std::move(chooser));
  return holder;
}

void DodiRerManagerController::showActions(const std::string& key, const std::string& name, const std::string& bundleID,
                                           bool isSystem) {
  // Shared ownership is needed because the pop-up is queued: this method returns first, and the
  // copy of the pointer held by the queued closure keeps the menu alive until it has run.
  auto actions = std::make_shared<platform::Menu>();
  actions->addItem(disabledItem(name));
  actions->addItem(platform::MenuItem::separator());
  auto& rename = actions->addItem("Rename…", weakly([](Manager& self, platform::MenuItem& sender) { self.renameAction(sender); }));
  // The key travels on the item itself, where `renameAction` finds it through `senderKey`; without
  // it the pick would do nothing.
  rename.setRepresentedObject(key);
  // Read once and used for both the title and the handler, so the pick does what its title says:
  // an item shown as "Remove From List" removes, even if the list changes while the menu is open.
  const bool listed = listMemory_->listed(key);
  auto& listing = actions->addItem(listed ? "Remove From List" : "Add To List",
                                   weakly([listed](Manager& self, platform::MenuItem& sender) {
                                     if (listed) {
                                       self.removeAction(sender);
                                     } else {
                                       self.addAction(sender);
                                     }
                                   }));
  listing.setRepresentedObject(key);
  // System items get no "Quit" entry.
  if (!isSystem) {
    auto& quit = actions->addItem("Quit", weakly([](Manager& self, platform::MenuItem& sender) { self.quitApp(sender); }));
    // This entry carries the bundle identifier, not the item key, because `quitApp` looks up
    // running applications by it.
    quit.setRepresentedObject(bundleID);
  }
  // The right click that asked for this has closed the drop-down; the new menu opens after it.
  platform::MainQueue::async([actions] { actions->popUp(nullptr, platform::InputState::mouseLocation()); });
}

void DodiRerManagerController::addAction(platform::MenuItem& sender) {
  if (const auto key = senderKey(sender)) listMemory_->add(*key);
}

void DodiRerManagerController::removeAction(platform::MenuItem& sender) {
  if (const auto key = senderKey(sender)) listMemory_->remove(*key);
}

void DodiRerManagerController::renameAction(platform::MenuItem& sender) {
  if (const auto key = senderKey(sender)) listMemory_->rename(*key);
}

void DodiRerManagerController::openSettingsTapped() {
  if (onOpenSettings) onOpenSettings();
}

void DodiRerManagerController::quitApp(platform::MenuItem& sender) {
  // The pointer leads into the sender's own stored value, so it is valid only while the sender
  // keeps that value.
  const auto* bundleID = std::any_cast<std::string>(&sender.representedObject());
  if (!bundleID) return;
  const auto running = platform::Workspace::runningApplications(*bundleID);
  // Guards `front()`, which is undefined on an empty vector, for an application that has already
  // ended. If several instances share the identifier, only the first one returned is asked to
  // quit.
  if (running.empty()) return;
  (void)platform::Workspace::terminate(running.front().processIdentifier);
}
