#include "platform/StatusItem.h"

#include "platform/Color.h"
#include "platform/Screen.h"
#include "platform/StatusBarBackend.h"
#include "platform/StatusButton.h"
#include "platform/Window.h"

#include <cmath>
#include <map>
#include <utility>

namespace platform {
namespace {

std::map<std::uint64_t, StatusItem*>& registry() {
  static auto* items = new std::map<std::uint64_t, StatusItem*>();
  return *items;
}

double primaryHeight() {
  const auto screens = Screens::all();
  return screens.empty() ? 0 : screens.front().frame.height();
}

}  // namespace

StatusItem::StatusItem(double length) : length_(length) {
  const double thickness = StatusBarBackend::thickness();
  window_ = std::make_unique<Window>(Rect::make(0, 0, 1, thickness), WindowStyle::borderless);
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
  if (id_ != 0) StatusBarBackend::rename(*this);
}

void StatusItem::setVisible(bool visible) {
  visible_ = visible;
  if (id_ != 0) StatusBarBackend::update(*this);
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
