#include "platform/StatusItem.h"

#include "platform/Color.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"
#include "platform/StatusBarBackend.h"
#include "platform/StatusButton.h"
#include "platform/Window.h"

#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace platform {
namespace {

std::map<std::uint64_t, StatusItem*>& registry() {
  static auto* items = new std::map<std::uint64_t, StatusItem*>();
  return *items;
}

// Where the system keeps a named item's visibility, in the program's standard defaults.
std::string visibilityKey(const std::string& autosaveName) { return "NSStatusItem Visible " + autosaveName; }

double primaryHeight() {
  const auto screens = Screens::all();
  return screens.empty() ? 0 : screens.front().frame.height();
}

}  // namespace

// The item's window: with a menu attached, a mouse-down opens the menu and the button never
// sees the click, so its action is not sent.
class StatusItem::ItemWindow : public Window {
 public:
  ItemWindow(StatusItem& owner, const Rect& frame) : Window(frame, WindowStyle::borderless), owner_(owner) {}

  void sendEvent(const Event& event) override {
    const bool opensMenu = event.type == EventType::leftMouseDown || event.type == EventType::rightMouseDown;
    // The menu's choice may take the item and this window away: nothing here runs after it.
    if (opensMenu && owner_.popUpMenu()) return;
    Window::sendEvent(event);
  }

 private:
  StatusItem& owner_;
};

StatusItem::StatusItem(double length) : length_(length) {
  const double thickness = StatusBarBackend::thickness();
  window_ = std::make_unique<ItemWindow>(*this, Rect::make(0, 0, 1, thickness));
  window_->setLevel(WindowLevel::statusBar);
  window_->setOpaque(false);
  window_->setHasShadow(false);
  window_->setBackgroundColor(Color::clear());
  auto button = std::make_unique<StatusButton>(*this);
  button_ = button.get();
  window_->setContentView(std::move(button));
  id_ = StatusBarBackend::add(*this);
  registry()[id_] = this;
  StatusBarBackend::update(*this);
}

StatusItem::~StatusItem() {
  takeOffBar();
  if (button_) button_->item_ = nullptr;
}

StatusItem* StatusItem::withBarId(std::uint64_t id) {
  const auto found = registry().find(id);
  return found == registry().end() ? nullptr : found->second;
}

void StatusItem::takeOffBar() {
  if (id_ == 0) return;
  registry().erase(id_);
  StatusBarBackend::remove(std::exchange(id_, 0));
  window_.reset();
  button_ = nullptr;
}

void StatusItem::setLength(double length) {
  length_ = length;
  if (id_ != 0) StatusBarBackend::update(*this);
}

void StatusItem::setAutosaveName(std::string name) {
  autosaveName_ = std::move(name);
  // The system shows or hides an item as it last was under this name.
  if (!autosaveName_.empty()) {
    if (const auto shown = Defaults::standard().boolean(visibilityKey(autosaveName_))) visible_ = *shown;
  }
  if (id_ != 0) StatusBarBackend::rename(*this);
}

void StatusItem::setVisible(bool visible) {
  visible_ = visible;
  if (!autosaveName_.empty()) Defaults::standard().set(visibilityKey(autosaveName_), Value(visible));
  if (id_ != 0) StatusBarBackend::update(*this);
}

void StatusItem::setMenu(Menu* menu) { menu_ = menu; }

bool StatusItem::popUpMenu() {
  Menu* attached = menu_.get();
  if (!attached || !button_) return false;
  const std::optional<Rect> onScreen = button_->frameOnScreen();
  if (!onScreen) return false;
  // The menu hangs from the item's bottom-left corner, just under the bar; the button stays
  // highlighted while it tracks (the item may be gone when it closes).
  const WeakRef<StatusButton> button = button_;
  button_->highlight(true);
  attached->popUp(nullptr, Point{onScreen->minX(), onScreen->minY()});
  if (StatusButton* still = button.get()) still->highlight(false);
  return true;
}

void StatusItem::contentChanged() {
  if (id_ != 0) StatusBarBackend::update(*this);
}

ImageRef StatusItem::renderContent(Size size, double scale) {
  if (!button_) return nullptr;
  if (button_->frame().size != size) button_->setFrame(Rect{button_->frame().origin, size});
  return button_->renderToImage(scale);
}

std::uint32_t StatusItem::place(const Rect* global) {
  if (!window_) return 0;
  if (!global) {
    window_->orderOut();
    return window_->windowNumber();
  }
  // Moving the window to another display announces its new screen.
  window_->setFrame(ScreenSpace::appKitFromGlobal(*global, primaryHeight()));
  if (!window_->isVisible()) window_->orderFrontRegardless();
  return window_->windowNumber();
}

StatusBar& StatusBar::system() {
  static StatusBar bar;
  return bar;
}

std::unique_ptr<StatusItem> StatusBar::statusItem(double length) {
  return std::unique_ptr<StatusItem>(new StatusItem(length));
}

void StatusBar::removeStatusItem(StatusItem& item) { item.takeOffBar(); }

double StatusBar::thickness() const { return StatusBarBackend::thickness(); }

}  // namespace platform
