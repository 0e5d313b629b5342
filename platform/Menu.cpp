#include "platform/Menu.h"

#include "platform/Canvas.h"
#include "platform/EventMonitor.h"
#include "platform/InputState.h"
#include "platform/MainMenu.h"
#include "platform/RunLoop.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/TextLayout.h"
#include "platform/View.h"
#include "platform/Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>

namespace platform {
namespace {

constexpr double kCheckColumn = Menu::kTitleInset;
constexpr double kRightInset = 14;
constexpr double kSubmenuArrow = 20;
constexpr double kKeyGap = 20;
// Under virtual time nothing outside the test can end a tracking menu; this ends a menu a
// test forgot.
constexpr double kVirtualTrackingLimit = 3600;

Menu* gTracking = nullptr;

// Which item shows which custom view, so a view can find the menu that hosts it.
std::map<const View*, MenuItem*>& viewItems() {
  static auto* items = new std::map<const View*, MenuItem*>();
  return *items;
}

unsigned trackingOptions(const View& view) {
  unsigned options = 0;
  for (const TrackingArea& area : view.trackingAreas()) options |= area.options;
  return options;
}

std::string keyLabel(const MenuItem& item) {
  if (item.keyEquivalent().empty()) return {};
  std::string label;
  const auto mask = item.keyEquivalentModifierMask();
  if (mask & ModifierFlag::control) label += "\u2303";
  if (mask & ModifierFlag::option) label += "\u2325";
  if (mask & ModifierFlag::shift) label += "\u21E7";
  if (mask & ModifierFlag::command) label += "\u2318";
  std::string key = item.keyEquivalent();
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return label + key;
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

MenuItem::MenuItem(std::string title, Action action, std::string keyEquivalent)
    : title_(std::move(title)), keyEquivalent_(std::move(keyEquivalent)), action_(std::move(action)) {}

MenuItem::~MenuItem() {
  if (view_) viewItems().erase(view_.get());
}

std::unique_ptr<MenuItem> MenuItem::separator() {
  auto item = std::make_unique<MenuItem>();
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

void MenuItem::setSubmenu(std::unique_ptr<Menu> submenu) {
  submenu_ = std::move(submenu);
  if (submenu_) submenu_->parentItem_ = this;
}

void MenuItem::setView(std::unique_ptr<View> view) {
  if (view_) viewItems().erase(view_.get());
  view_ = std::move(view);
  if (view_) viewItems()[view_.get()] = this;
}

MenuItem* MenuItem::enclosing(const View& view) {
  const View* root = &view;
  while (root->superview()) root = root->superview();
  const auto found = viewItems().find(root);
  return found == viewItems().end() ? nullptr : found->second;
}

bool MenuItem::isHighlighted() const { return menu_ && menu_->highlightedItem() == this; }

// Draws a menu's items.
class Menu::MenuView : public View {
 public:
  explicit MenuView(Menu& menu) : menu_(menu) {}
  bool isFlipped() const override { return true; }

 protected:
  void draw(Canvas& canvas) override {
    const AppearanceName appearance = effectiveAppearance();
    const bool dark = Appearance::isDark(appearance);
    const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
    canvas.fillRoundedRect(whole, 6, dark ? Color::rgb(44, 44, 46, 0.97) : Color::rgb(242, 242, 242, 0.97));
    canvas.strokeRoundedRect(whole.insetBy(0.5, 0.5), 6, Color::black(0.15));
    const Font font = TextLayout::menuFont();
    const double ascent = TextLayout::ascent(font);
    const double lineHeight = TextLayout::lineHeight(font);
    for (std::size_t i = 0; i < menu_.numberOfItems(); ++i) {
      const MenuItem& item = *menu_.item(i);
      const Rect rect = menu_.rectOfItem(i);
      if (rect.isEmpty()) continue;
      if (item.isSeparatorItem()) {
        canvas.fillRect(Rect::make(rect.minX() + 10, rect.midY(), rect.width() - 20, 1),
                        Appearance::resolve(NamedColor::separator, appearance));
        continue;
      }
      if (View* custom = item.view()) {
        auto saved = canvas.save();
        canvas.translate(rect.minX(), rect.minY());
        custom->setFrame(Rect::make(0, 0, rect.width(), rect.height()));
        custom->drawTree(canvas);
        continue;
      }
      const bool lit = item.isHighlighted() && item.isEnabled();
      if (lit) canvas.fillRoundedRect(rect.insetBy(5, 0), 4, Appearance::accentColor());
      const Color text = lit ? Color::white()
                             : Appearance::resolve(item.isEnabled() ? NamedColor::label : NamedColor::tertiaryLabel,
                                                   appearance);
      const double baseline = rect.minY() + (rect.height() - lineHeight) / 2 + ascent;
      if (item.state() == ControlState::on) canvas.drawText("\u2713", Point{8, baseline}, font, text);
      double x = kCheckColumn;
      if (item.image() && item.image()->image) {
        const Size size = item.image()->size();
        const Rect dest = Rect::make(x, rect.minY() + (rect.height() - size.height) / 2, size.width, size.height);
        if (item.image()->isTemplate) {
          canvas.drawImageTinted(*item.image()->image, dest, text);
        } else {
          canvas.drawImage(*item.image()->image, dest);
        }
        x += size.width + 6;
      }
      item.forEachTitleRun([&](const std::string& run, const Font& runFont) {
        canvas.drawText(run, Point{x, baseline}, runFont, text);
        x += TextLayout::width(run, runFont);
      });
      const std::string key = keyLabel(item);
      if (!key.empty()) {
        const double width = TextLayout::width(key, font);
        canvas.drawText(key, Point{rect.maxX() - kRightInset - width, baseline}, font,
                        lit ? text : Appearance::resolve(NamedColor::secondaryLabel, appearance));
      }
      if (item.hasSubmenu()) canvas.drawText("\u203A", Point{rect.maxX() - kRightInset - 6, baseline}, font, text);
    }
  }

 private:
  Menu& menu_;
};

class Menu::MenuWindow : public Panel {
 public:
  MenuWindow(Menu& menu, const Rect& frame)
      : Panel(frame, WindowStyle::borderless | WindowStyle::nonactivatingPanel) {
    setLevel(WindowLevel::popUpMenu);
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setContentView(std::make_unique<MenuView>(menu));
  }
};

void MenuItem::forEachTitleRun(const std::function<void(const std::string&, const Font&)>& run) const {
  const Font plain = TextLayout::menuFont();
  if (boldText_.empty()) {
    run(title_, plain);
    return;
  }
  const Font bold{plain.size, FontWeight::bold};
  std::size_t from = 0;
  for (std::size_t at = title_.find(boldText_); at != std::string::npos; at = title_.find(boldText_, from)) {
    if (at > from) run(title_.substr(from, at - from), plain);
    run(boldText_, bold);
    from = at + boldText_.size();
  }
  if (from < title_.size()) run(title_.substr(from), plain);
}

double MenuItem::titleWidth() const {
  double width = 0;
  forEachTitleRun([&width](const std::string& run, const Font& font) { width += TextLayout::width(run, font); });
  return width;
}

Menu::Menu(std::string title) : title_(std::move(title)) {}

Menu::~Menu() {
  if (gTracking == this) gTracking = nullptr;
}

MenuItem& Menu::addItem(std::unique_ptr<MenuItem> item) { return insertItem(std::move(item), items_.size()); }

MenuItem& Menu::addItem(std::string title, MenuItem::Action action, std::string keyEquivalent) {
  return addItem(std::make_unique<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent)));
}

MenuItem& Menu::insertItem(std::unique_ptr<MenuItem> item, std::size_t index) {
  item->menu_ = this;
  const std::size_t at = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  return *items_[at];
}

void Menu::removeItem(std::size_t index) {
  if (index >= items_.size()) return;
  MenuItem* item = items_[index].get();
  if (highlighted_ == item) highlighted_ = nullptr;
  if (openSubmenu_ && item->submenu() == openSubmenu_) closeSubmenu();
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Menu::removeAllItems() {
  while (!items_.empty()) removeItem(items_.size() - 1);
}

MenuItem* Menu::itemWithTitle(const std::string& title) const {
  for (const auto& item : items_) {
    if (item->title() == title) return item.get();
  }
  return nullptr;
}

std::optional<std::size_t> Menu::indexOfItem(const MenuItem& item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == &item) return i;
  }
  return std::nullopt;
}

Size Menu::size() const {
  const Font font = TextLayout::menuFont();
  double width = std::max(minimumWidth_, kMinimumWidth);
  double height = 2 * kVerticalPadding;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const MenuItem& item = *items_[i];
    height += rectOfItem(i).height();
    if (item.isHidden() || item.isSeparatorItem()) continue;
    if (item.view()) {
      width = std::max(width, item.view()->frame().width());
      continue;
    }
    double row = kCheckColumn + item.titleWidth() + kRightInset;
    if (item.image()) row += item.image()->size().width + 6;
    const std::string key = keyLabel(item);
    if (!key.empty()) row += kKeyGap + TextLayout::width(key, font);
    if (item.hasSubmenu()) row += kSubmenuArrow;
    width = std::max(width, std::ceil(row));
  }
  return Size{width, height};
}

Rect Menu::rectOfItem(std::size_t index) const {
  if (index >= items_.size()) return Rect{};
  double y = kVerticalPadding;
  const double width = std::max(minimumWidth_, kMinimumWidth);
  (void)width;
  for (std::size_t i = 0; i <= index; ++i) {
    const MenuItem& item = *items_[i];
    double height = kItemHeight;
    if (item.isHidden()) height = 0;
    else if (item.isSeparatorItem()) height = kSeparatorHeight;
    else if (item.view()) height = item.view()->frame().height();
    if (i == index) {
      if (height <= 0) return Rect{};
      // The width is the menu's; computing it here would recurse, so callers stretch it.
      return Rect::make(0, y, window_ ? window_->frame().width() : 0, height);
    }
    y += height;
  }
  return Rect{};
}

Window* Menu::window() const { return window_.get(); }

Menu* Menu::trackingMenu() { return gTracking; }

Menu& Menu::rootMenu() {
  Menu* menu = this;
  while (menu->parentItem_ && menu->parentItem_->menu() && menu->parentItem_->menu()->window_) {
    menu = menu->parentItem_->menu();
  }
  return *menu;
}

void Menu::openWindowAt(Point topLeft) {
  const Size menuSize = size();
  Rect frame = Rect::make(topLeft.x, topLeft.y - menuSize.height, menuSize.width, menuSize.height);
  // Keep the menu on the screen that holds its corner.
  for (const Screen& screen : Screens::all()) {
    const Rect f = screen.frame;
    if (topLeft.x < f.minX() || topLeft.x > f.maxX() || topLeft.y < f.minY() || topLeft.y > f.maxY()) continue;
    frame.origin.x = std::max(f.minX(), std::min(frame.minX(), f.maxX() - frame.width()));
    frame.origin.y = std::max(f.minY(), std::min(frame.minY(), f.maxY() - frame.height()));
    break;
  }
  window_ = std::make_unique<MenuWindow>(*this, frame);
  window_->orderFront();
}

void Menu::closeWindows() {
  closeSubmenu();
  window_.reset();
  highlighted_ = nullptr;
  pointerView_ = nullptr;
}

Event Menu::eventForItemView(std::size_t index, const Event& screenEvent) const {
  // The view is a root of its own whose frame is its row: its space counts up from the row's bottom.
  const Rect rect = rectOfItem(index);
  View& view = *items_[index]->view();
  view.setFrame(Rect::make(0, 0, rect.width(), rect.height()));
  const Rect f = window_ ? window_->frame() : Rect{};
  Event local = screenEvent;
  const double fromTop = f.maxY() - screenEvent.locationInWindow.y - rect.minY();
  local.locationInWindow = Point{screenEvent.locationInWindow.x - f.minX() - rect.minX(), rect.height() - fromTop};
  return local;
}

void Menu::trackPointerView(MenuItem* item, std::optional<std::size_t> index, const Event& screenEvent) {
  View* now = item ? item->view() : nullptr;
  View* before = pointerView_.get();
  if (before && before != now) {
    pointerView_ = nullptr;
    if (trackingOptions(*before) & TrackingOption::mouseEnteredAndExited) {
      Event exited = screenEvent;
      exited.type = EventType::mouseExited;
      before->mouseExited(exited);
    }
  }
  if (!now || !index) return;
  const unsigned options = trackingOptions(*now);
  Event local = eventForItemView(*index, screenEvent);
  if (before != now) {
    pointerView_ = now;
    if (options & TrackingOption::mouseEnteredAndExited) {
      local.type = EventType::mouseEntered;
      now->mouseEntered(local);
    }
    return;
  }
  if (options & TrackingOption::mouseMoved) {
    local.type = EventType::mouseMoved;
    now->mouseMoved(local);
  }
}

void Menu::openSubmenu(MenuItem& item) {
  Menu* sub = item.submenu();
  if (!sub || openSubmenu_ == sub || !window_) return;
  closeSubmenu();
  if (sub->delegate_) sub->delegate_->menuNeedsUpdate(*sub);
  const auto index = indexOfItem(item);
  const Rect rect = index ? rectOfItem(*index) : Rect{};
  const Rect frame = window_->frame();
  sub->openWindowAt(Point{frame.maxX() - 2, frame.maxY() - rect.minY() + kVerticalPadding});
  openSubmenu_ = sub;
}

void Menu::closeSubmenu() {
  if (!openSubmenu_) return;
  Menu* sub = openSubmenu_;
  openSubmenu_ = nullptr;
  sub->closeWindows();
}

void Menu::highlight(MenuItem* item) {
  if (item && (item->isSeparatorItem() || item->isHidden())) item = nullptr;
  if (highlighted_ == item) return;
  if (delegate_) delegate_->willHighlight(*this, item);
  highlighted_ = item;
}

bool Menu::popUp(MenuItem* positioningItem, Point screenPoint) {
  if (tracking_ || gTracking) return false;
  if (delegate_) delegate_->menuNeedsUpdate(*this);
  if (delegate_) delegate_->menuWillOpen(*this);
  Point topLeft = screenPoint;
  if (positioningItem) {
    if (const auto index = indexOfItem(*positioningItem)) {
      double y = kVerticalPadding;
      for (std::size_t i = 0; i < *index; ++i) {
        const MenuItem& item = *items_[i];
        y += item.isHidden() ? 0 : item.isSeparatorItem() ? kSeparatorHeight : item.view() ? item.view()->frame().height() : kItemHeight;
      }
      topLeft.y += y;
    }
  }
  openWindowAt(topLeft);
  tracking_ = true;
  stopRequested_ = false;
  chosen_ = nullptr;
  highlighted_ = nullptr;
  // As the system's menus open: with the pointer over the menu, the item under it is lit;
  // otherwise the item placed at the point (a pop-up button's choice), so the arrows go on from it.
  MenuItem* lit = positioningItem && positioningItem->isEnabled() ? positioningItem : nullptr;
  if (const Point pointer = InputState::mouseLocation(); window_ && window_->frame().contains(pointer)) {
    const auto under = itemAt(pointer);
    lit = under && item(*under)->isEnabled() ? item(*under) : nullptr;
  }
  if (lit) highlight(lit);
  gTracking = this;
  const WeakRef<Menu> weak = this;
  EventMonitor::setTracker([weak](const Event& event) {
    Menu* menu = weak.get();
    return menu && menu->handleTrackingEvent(event);
  });
  RunLoop& loop = RunLoop::main();
  const double start = loop.uptime();
  // A stop of the loop that did not come from ending this menu is meant for the whole loop
  // (the program quitting): it ends the tracking and is passed on once the menu has closed.
  bool loopStopped = false;
  while (!stopRequested_) {
    inLoop_ = true;
    loopStopped = loop.runUntil(loop.uptime() + 1, RunLoopMode::eventTracking) && !stopRequested_;
    inLoop_ = false;
    if (loopStopped) break;
    if (loop.isVirtual() && loop.uptime() - start >= kVirtualTrackingLimit) break;
  }
  tracking_ = false;
  gTracking = nullptr;
  EventMonitor::setTracker(nullptr);
  MenuItem* chosen = chosen_;
  chosen_ = nullptr;
  closeWindows();
  if (delegate_) delegate_->menuDidClose(*this);
  if (loopStopped) loop.stop();
  if (chosen && chosen->action()) {
    const MenuItem::Action action = chosen->action();
    action(*chosen);
  }
  if (const auto key = std::exchange(pendingMainMenuKey_, std::nullopt)) {
    if (Menu* main = MainMenu::current()) (void)main->performKeyEquivalent(*key);
  }
  return chosen != nullptr;
}

void Menu::endTracking() {
  stopRequested_ = true;
  if (inLoop_) RunLoop::main().stop();
}

bool Menu::trackingWillEnd() const {
  const Menu* root = this;
  while (root->parentItem_ && root->parentItem_->menu() && root->parentItem_->menu()->window_) root = root->parentItem_->menu();
  return root->tracking_ && root->stopRequested_;
}

void Menu::cancelTracking() {
  Menu& root = rootMenu();
  if (root.tracking_) root.endTracking();
}

void Menu::choose(MenuItem& item) {
  Menu& root = rootMenu();
  root.chosen_ = &item;
  root.endTracking();
}

bool Menu::performActionForItem(std::size_t index) {
  MenuItem* target = item(index);
  if (!target || !target->isEnabled() || target->isSeparatorItem()) return false;
  if (rootMenu().tracking_) {
    choose(*target);
    return true;
  }
  if (target->action()) {
    const MenuItem::Action action = target->action();
    action(*target);
  }
  return true;
}

MenuItem* Menu::itemForKeyEquivalent(const Event& event) {
  if (event.type != EventType::keyDown) return nullptr;
  if (delegate_) delegate_->menuNeedsUpdate(*this);
  const std::uint64_t held = event.modifierFlags & ModifierFlag::shiftControlOptionCommand;
  for (const auto& item : items_) {
    if ((item->isHidden() && !item->allowsKeyEquivalentWhenHidden()) || !item->isEnabled()) continue;
    if (Menu* sub = item->submenu()) {
      if (MenuItem* found = sub->itemForKeyEquivalent(event)) return found;
    }
    const std::string& key = item->keyEquivalent();
    if (key.empty()) continue;
    // An upper-case letter stands for the key with Shift.
    const bool upper = key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z';
    const std::uint64_t wanted = item->keyEquivalentModifierMask() | (upper ? ModifierFlag::shift : 0);
    if (lowered(key) != lowered(event.charactersIgnoringModifiers) || held != wanted) continue;
    return item.get();
  }
  return nullptr;
}

bool Menu::performKeyEquivalent(const Event& event) {
  MenuItem* item = itemForKeyEquivalent(event);
  if (!item) return false;
  if (item->action()) {
    const MenuItem::Action action = item->action();
    action(*item);
  }
  return true;
}

Menu* Menu::menuAt(Point screenPoint) {
  std::vector<Menu*> chain;
  for (Menu* menu = this; menu; menu = menu->openSubmenu_) chain.push_back(menu);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Menu* menu = *it;
    if (!menu->window_) continue;
    const Rect f = menu->window_->frame();
    if (screenPoint.x >= f.minX() && screenPoint.x < f.maxX() && screenPoint.y >= f.minY() && screenPoint.y < f.maxY()) {
      return menu;
    }
  }
  return nullptr;
}

std::optional<std::size_t> Menu::itemAt(Point screenPoint) const {
  if (!window_) return std::nullopt;
  const Rect f = window_->frame();
  const Point local{screenPoint.x - f.minX(), f.maxY() - screenPoint.y};
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Rect rect = rectOfItem(i);
    if (!rect.isEmpty() && local.y >= rect.minY() && local.y < rect.maxY()) return i;
  }
  return std::nullopt;
}

void Menu::moveHighlight(int step) {
  if (items_.empty()) return;
  const auto current = highlighted_ ? indexOfItem(*highlighted_) : std::nullopt;
  long index = current ? static_cast<long>(*current) : (step > 0 ? -1 : static_cast<long>(items_.size()));
  for (;;) {
    index += step;
    if (index < 0 || index >= static_cast<long>(items_.size())) return;
    const MenuItem& item = *items_[static_cast<std::size_t>(index)];
    if (!item.isHidden() && !item.isSeparatorItem() && item.isEnabled()) break;
  }
  highlight(items_[static_cast<std::size_t>(index)].get());
}

bool Menu::handleTrackingEvent(const Event& event) {
  Menu* deepest = this;
  while (deepest->openSubmenu_) deepest = deepest->openSubmenu_;
  const Point point = event.locationInWindow;
  switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown: {
      Menu* menu = menuAt(point);
      if (!menu) {
        endTracking();
        return true;
      }
      const auto index = menu->itemAt(point);
      MenuItem* item = index ? menu->item(*index) : nullptr;
      menu->highlight(item);
      if (item && item->view()) {
        const Event local = menu->eventForItemView(*index, event);
        if (event.type == EventType::rightMouseDown) {
          item->view()->rightMouseDown(local);
        } else {
          item->view()->mouseDown(local);
        }
      }
      return true;
    }
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp: {
      Menu* menu = menuAt(point);
      if (!menu) return true;
      const auto index = menu->itemAt(point);
      MenuItem* item = index ? menu->item(*index) : nullptr;
      if (item && item->view()) {
        // The row's view decides whether the menu closes; the item is never chosen for it.
        const Event local = menu->eventForItemView(*index, event);
        if (event.type == EventType::rightMouseUp) {
          item->view()->rightMouseUp(local);
        } else {
          item->view()->mouseUp(local);
        }
        return true;
      }
      if (!item || !item->isEnabled() || item->isSeparatorItem()) return true;
      if (item->hasSubmenu()) {
        menu->openSubmenu(*item);
      } else {
        choose(*item);
      }
      return true;
    }
    case EventType::mouseMoved: {
      Menu* menu = menuAt(point);
      for (Menu* open = this; open; open = open->openSubmenu_) {
        if (open != menu) open->trackPointerView(nullptr, std::nullopt, event);
      }
      if (!menu) return true;
      const auto index = menu->itemAt(point);
      MenuItem* item = index ? menu->item(*index) : nullptr;
      menu->highlight(item);
      menu->trackPointerView(item, index, event);
      if (item && item->hasSubmenu() && item->isEnabled()) {
        menu->openSubmenu(*item);
      } else if (menu->openSubmenu_) {
        menu->closeSubmenu();
      }
      return true;
    }
    case EventType::keyDown:
      switch (event.keyCode) {
        case KeyCode::downArrow: deepest->moveHighlight(1); return true;
        case KeyCode::upArrow: deepest->moveHighlight(-1); return true;
        case KeyCode::rightArrow:
          if (deepest->highlighted_ && deepest->highlighted_->hasSubmenu()) {
            deepest->openSubmenu(*deepest->highlighted_);
            deepest->openSubmenu_->moveHighlight(1);
          }
          return true;
        case KeyCode::leftArrow:
          if (deepest != this && deepest->parentItem_ && deepest->parentItem_->menu()) {
            deepest->parentItem_->menu()->closeSubmenu();
          }
          return true;
        case KeyCode::escape: endTracking(); return true;
        case KeyCode::returnKey:
        case KeyCode::keypadEnter:
          if (MenuItem* item = deepest->highlighted_; item && item->isEnabled()) {
            if (item->hasSubmenu()) {
              deepest->openSubmenu(*item);
            } else {
              choose(*item);
            }
          }
          return true;
        default: {
          // Key equivalents act while a menu is open, as the system's do: the open menu's
          // items first, then the main menu's once the open one has closed.
          if (MenuItem* item = itemForKeyEquivalent(event)) {
            choose(*item);
            return true;
          }
          Menu* main = MainMenu::current();
          if (main && main != this && SharedApplication::isActive() && main->itemForKeyEquivalent(event)) {
            pendingMainMenuKey_ = event;
            endTracking();
          }
          return true;
        }
      }
    default:
      return false;
  }
}

}  // namespace platform
