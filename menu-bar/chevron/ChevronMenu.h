#pragma once

#include "app/HiddenIconsStyle.h"
#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/chevron/HiddenIconStripView.h"
#include "menu-bar/own-icons/OwnIconRecords.h"
#include "menu-bar/pile/ApplePileBar.h"
#include "platform/Icon.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class HiddenIconStripPanelController;
class ListMemory;
class PileReading;
class RowsPanelController;
struct RowsPanelRow;
namespace platform {
class Menu;
class MenuItem;
class StatusButton;
class StatusItem;
}  // namespace platform

// The chevron "‹" and what it opens: its click behaviour in each hidden-icons style, the
// drop-down menu (filled when about to open), the strip panel, the rows panel and the
// right-click actions of one item. Made and owned by the manager, which stays the menu's
// delegate and passes in what the chevron needs of the hide, the pile and the list; main thread.
class ChevronMenu {
 public:
  using BarItem = DodiRerBarItem;
  using OwnIconButton = ownicons::OwnIconButton;

  // What the chevron needs of the manager.
  struct Needs {
    std::function<platform::StatusItem*()> controlItem;
    std::function<HiddenIconsStyle()> style;
    std::function<bool()> collapsed;
    // The reads of the system's overflow, each running `then` after, and what they left.
    PileReading& pileReading;
    // The pile's arrow opens it (pile memory); room made for an item is held.
    std::function<bool()> arrowOpens;
    std::function<bool()> roomHeld;
    std::function<void()> startSweepIfTight;
    std::function<void()> refreshCache;
    ListMemory& listMemory;
    std::function<void(const std::string&, const std::optional<std::string>&, const std::optional<std::string>&,
                       std::optional<double>, bool)>
        openItem;
    std::function<void()> hideLeftOfSeparator;
    std::function<void()> showAllIcons;
    std::function<void()> openSettings;
    std::function<void()> openAXSettings;
    std::function<std::vector<OwnIconButton>()> ownIconButtons;
  };

  explicit ChevronMenu(Needs needs);
  ~ChevronMenu();
  ChevronMenu(const ChevronMenu&) = delete;
  ChevronMenu& operator=(const ChevronMenu&) = delete;

  // The drop-down; it rides on the chevron in `stripInMenu`, or while a right click tracks it.
  platform::Menu& menu() { return *menu_; }
  // The panels once made; none before.
  HiddenIconStripPanelController* stripPanel() const { return stripPanel_.get(); }
  RowsPanelController* rowsPanel() const { return rowsPanel_.get(); }

  const platform::Lifetime& lifetime() const { return lifetime_; }

  // Wires the chevron to the menu (`stripInMenu`) or to `controlButtonClicked` (the other styles).
  void applyControlInteraction();
  // The chevron button's action, on left and right mouse-up.
  void controlButtonClicked();
  // Opens or closes the hidden icons in the current style.
  void showControlList(bool isRight);
  // The rows panel under the chevron, made once.
  RowsPanelController& makeRowsPanel();
  // The rows panel's providers and its selection handler.
  std::vector<RowsPanelRow> chevronRows();
  std::optional<std::vector<RowsPanelRow>> chevronChildren(const RowsPanelRow& row);
  std::optional<platform::Icon> chevronIcon(const RowsPanelRow& row);
  void dispatchChevronRow(const RowsPanelRow& row);
  // Our own icons that sit in the system's overflow, by id ("o0", "o1", ...); empty when every
  // one seems to, since that reading is not believed.
  [[nodiscard]] std::vector<std::string> ownIconsInApplePile() const;
  // Our own icons in the overflow, in button order, with how each looks there.
  [[nodiscard]] std::vector<std::pair<ApplePileBar::OwnIconLook, platform::StatusButton*>> ownIconsInPile() const;
  // The cells of our own icons in the overflow, the chevron's too, keyed "own:" + name.
  [[nodiscard]] std::vector<std::pair<std::string, HiddenIconStripView::Cell>> ownPileCells() const;

  // Rebuilds the drop-down's items as it is about to open.
  void fillMenu(platform::Menu& target);
  // The hide command's item; the "│" in its title stands for the separator in the bar.
  std::unique_ptr<platform::MenuItem> separatorGlyphItem(const std::string& title, std::function<void()> action);
  // The row of one hidden icon.
  std::unique_ptr<platform::MenuItem> accessRow(const BarItem& item);
  // One strip cell per item: its icon and name, and the same open action as a row.
  std::vector<HiddenIconStripView::Cell> stripCells(const std::vector<BarItem>& items);
  // "Add To List" with its chooser.
  std::unique_ptr<platform::MenuItem> manageSubmenuItem();
  // The right-click menu of one item, popped up at the pointer on the next turn.
  void showActions(const std::string& key, const std::string& name, const std::string& bundleID, bool isSystem);
  void openSettingsTapped();
  // Asks the application named by the sender's represented object (a bundle identifier) to quit.
  void quitApp(platform::MenuItem& sender);
  // The item key a list action works on (the sender's represented string); none without one.
  [[nodiscard]] static std::optional<std::string> actionKey(const platform::MenuItem& sender);

 private:
  HiddenIconsStyle currentStyle() const { return needs_.style ? needs_.style() : HiddenIconsStyle::list; }

  Needs needs_;
  std::unique_ptr<platform::Menu> menu_;
  std::unique_ptr<HiddenIconStripPanelController> stripPanel_;
  std::unique_ptr<RowsPanelController> rowsPanel_;
  platform::Lifetime lifetime_;
};
