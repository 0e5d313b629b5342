#pragma once

#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Geometry.h"
#include "platform/Icon.h"
#include "platform/WeakRef.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Menu;
class View;
class Window;

// One entry of a menu: a titled command, a separator, a holder of a submenu, or a custom view.
class MenuItem {
 public:
  using Action = std::function<void(MenuItem&)>;

  MenuItem() = default;
  explicit MenuItem(std::string title, Action action = {}, std::string keyEquivalent = "");
  ~MenuItem();
  static std::unique_ptr<MenuItem> separator();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  // Every occurrence of this text in the title is drawn in the bold font of the menu's size.
  const std::string& boldText() const { return boldText_; }
  void setBoldText(std::string text) { boldText_ = std::move(text); }
  // The title's width in the menu font, with the bold occurrences measured in bold.
  double titleWidth() const;
  bool isSeparatorItem() const { return separator_; }
  // Lower-case letters mean the key alone with the modifier mask (Command by default); an
  // upper-case letter adds Shift.
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
  std::uint64_t keyEquivalentModifierMask() const { return keyModifiers_; }
  void setKeyEquivalentModifierMask(std::uint64_t mask) { keyModifiers_ = mask; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  // A hidden item still answers its key equivalent when this is set.
  bool allowsKeyEquivalentWhenHidden() const { return keyWhenHidden_; }
  void setAllowsKeyEquivalentWhenHidden(bool allows) { keyWhenHidden_ = allows; }
  ControlState state() const { return state_; }
  void setState(ControlState state) { state_ = state; }
  const std::optional<Icon>& image() const { return image_; }
  void setImage(std::optional<Icon> image) { image_ = std::move(image); }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string tip) { toolTip_ = std::move(tip); }
  const std::any& representedObject() const { return represented_; }
  void setRepresentedObject(std::any object) { represented_ = std::move(object); }
  const Action& action() const { return action_; }
  void setAction(Action action) { action_ = std::move(action); }

  Menu* submenu() const { return submenu_.get(); }
  void setSubmenu(std::unique_ptr<Menu> submenu);
  bool hasSubmenu() const { return submenu_ != nullptr; }
  // A custom view drawn in place of the title. While the menu tracks, the view hears the
  // pointer (entered, moved, exited, through its tracking areas) and the clicks on its row;
  // a click on such a row does not choose the item: the view decides whether the menu closes.
  View* view() const { return view_.get(); }
  void setView(std::unique_ptr<View> view);
  // The item whose custom view is `view` or holds it; null when it is in no menu item.
  static MenuItem* enclosing(const View& view);
  Menu* menu() const { return menu_; }
  bool isHighlighted() const;
  // The title in runs of one font each, in order.
  void forEachTitleRun(const std::function<void(const std::string&, const Font&)>& run) const;

 private:
  friend class Menu;
  std::string title_;
  std::string boldText_;
  bool separator_ = false;
  std::string keyEquivalent_;
  std::uint64_t keyModifiers_ = ModifierFlag::command;
  bool enabled_ = true;
  bool hidden_ = false;
  bool keyWhenHidden_ = false;
  ControlState state_ = ControlState::off;
  std::optional<Icon> image_;
  int tag_ = 0;
  std::string toolTip_;
  std::any represented_;
  Action action_;
  std::unique_ptr<Menu> submenu_;
  std::unique_ptr<View> view_;
  Menu* menu_ = nullptr;
};

class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  // Before the menu opens or looks for a key equivalent: the place to rebuild its items.
  virtual void menuNeedsUpdate(Menu&) {}
  virtual void menuWillOpen(Menu&) {}
  virtual void menuDidClose(Menu&) {}
  virtual void willHighlight(Menu&, MenuItem*) {}
};

// A menu. `popUp` tracks it: the menu shows in a window of its own at the pop-up menu level and
// the run loop runs in event-tracking mode (default-mode timers wait) until an item is chosen,
// the user clicks elsewhere or presses Escape, or `cancelTracking` is called. The chosen item's
// action runs after the menu has closed.
class Menu {
 public:
  static constexpr double kItemHeight = 22;
  static constexpr double kSeparatorHeight = 11;
  static constexpr double kVerticalPadding = 5;
  static constexpr double kMinimumWidth = 120;
  // Where item titles start, past the check-mark column.
  static constexpr double kTitleInset = 22;

  explicit Menu(std::string title = "");
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  MenuItem& addItem(std::unique_ptr<MenuItem> item);
  MenuItem& addItem(std::string title, MenuItem::Action action = {}, std::string keyEquivalent = "");
  MenuItem& insertItem(std::unique_ptr<MenuItem> item, std::size_t index);
  void removeItem(std::size_t index);
  void removeAllItems();
  std::size_t numberOfItems() const { return items_.size(); }
  MenuItem* item(std::size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
  MenuItem* itemWithTitle(const std::string& title) const;
  std::optional<std::size_t> indexOfItem(const MenuItem& item) const;
  MenuDelegate* delegate() const { return delegate_; }
  void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }
  double minimumWidth() const { return minimumWidth_; }
  void setMinimumWidth(double width) { minimumWidth_ = width; }
  MenuItem* supermenuItem() const { return parentItem_; }

  // Pops the menu up with its top-left corner at `screenPoint` (AppKit screen space), or with
  // `positioningItem` at that point; answers whether an item was chosen.
  bool popUp(MenuItem* positioningItem, Point screenPoint);
  void cancelTracking();
  bool isTracking() const { return tracking_; }
  // Tracking was asked to end: the menu closes as soon as control goes back to its loop.
  bool trackingWillEnd() const;
  MenuItem* highlightedItem() const { return highlighted_; }
  // Moves the highlight; the delegate hears `willHighlight` first.
  void highlight(MenuItem* item);
  // Runs the item's action (after ending any tracking); false for a disabled or missing item.
  bool performActionForItem(std::size_t index);
  // Runs the item whose key equivalent matches the key event, here or in a submenu: its
  // characters ignoring modifiers (letters in either case) and exactly its modifier mask among
  // Shift, Control, Option and Command.
  bool performKeyEquivalent(const Event& event);
  // That item without running it; null when none is enabled for the key.
  MenuItem* itemForKeyEquivalent(const Event& event);

  // The size the menu shows at, from its items.
  Size size() const;
  // An item's rectangle within the menu, from its top-left; empty for hidden items.
  Rect rectOfItem(std::size_t index) const;
  // The menu's window while it shows.
  Window* window() const;
  // The menu that tracks, if any (for tests and the console).
  static Menu* trackingMenu();

  Lifetime& lifetime() { return lifetime_; }

 private:
  friend class MenuItem;
  class MenuWindow;
  class MenuView;
  bool handleTrackingEvent(const Event& screenEvent);
  void openWindowAt(Point topLeft);
  void closeWindows();
  void openSubmenu(MenuItem& item);
  void closeSubmenu();
  void choose(MenuItem& item);
  void endTracking();
  Menu& rootMenu();
  Menu* menuAt(Point screenPoint);
  std::optional<std::size_t> itemAt(Point screenPoint) const;
  void moveHighlight(int step);
  // A tracking event as the custom view of item `index` sees it: located in that view's space.
  Event eventForItemView(std::size_t index, const Event& screenEvent) const;
  // Tells custom views that the pointer entered, moved over or left them.
  void trackPointerView(MenuItem* item, std::optional<std::size_t> index, const Event& screenEvent);

  std::string title_;
  std::vector<std::unique_ptr<MenuItem>> items_;
  MenuDelegate* delegate_ = nullptr;
  double minimumWidth_ = 0;
  MenuItem* parentItem_ = nullptr;
  bool tracking_ = false;
  bool stopRequested_ = false;
  bool inLoop_ = false;
  MenuItem* highlighted_ = nullptr;
  MenuItem* chosen_ = nullptr;
  Menu* openSubmenu_ = nullptr;
  // A main-menu key equivalent pressed while this menu tracked: it acts once the menu closes.
  std::optional<Event> pendingMainMenuKey_;
  WeakRef<View> pointerView_;
  std::unique_ptr<MenuWindow> window_;
  Lifetime lifetime_;
};

}  // namespace platform
