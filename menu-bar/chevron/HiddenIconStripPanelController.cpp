#include "menu-bar/chevron/HiddenIconStripPanelController.h"

#include "app/DodiRerDrawnAnchor.h"
#include "app/FrostMask.h"
#include "menu-bar/chevron/IconTooltip.h"
#include "platform/Color.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/VisualEffectView.h"
#include "platform/Window.h"

#include <algorithm>
#include <utility>

std::unique_ptr<platform::VisualEffectView> HiddenIconStripPanelController::frostedBackground(double width,
                                                                                          double height) {
  const double radius = kCornerRadius;
  auto background = std::make_unique<platform::VisualEffectView>(platform::Rect::make(0, 0, width, height));
  background->setMaterial(platform::VisualMaterial::menu);
  background->setState(platform::VisualEffectState::active);
  background->setBlendingMode(platform::BlendingMode::behindWindow);
  background->setWantsLayer(true);
  background->layer().cornerRadius = radius;
  background->layer().masksToBounds = true;
  background->setMaskImage(FrostMask::image(radius).roundedMask());
  return background;
}

HiddenIconStripPanelController::HiddenIconStripPanelController() = default;

HiddenIconStripPanelController::~HiddenIconStripPanelController() { removeMonitors(); }

void HiddenIconStripPanelController::show(std::vector<HiddenIconStripView::Cell> cells, platform::View* anchor) {
  close();
  if (cells.empty()) return;

  const platform::WeakRef<HiddenIconStripPanelController> weak = this;
  std::vector<HiddenIconStripView::Cell> wrapped;
  wrapped.reserve(cells.size());
  for (auto& cell : cells) {
    auto action = std::move(cell.onClick);
    wrapped.push_back({std::move(cell.icon), std::move(cell.name), [weak, action] {
                         // The panel (and this closure's view) goes first; the copy keeps the action alive.
                         const auto run = action;
                         if (HiddenIconStripPanelController* self = weak.get()) self->close();
                         if (run) run();
                       }});
  }

  const double width = HiddenIconStripView::kCell * static_cast<double>(wrapped.size()) + 2 * HiddenIconStripView::kMargin;
  auto strip = std::make_unique<HiddenIconStripView>(std::move(wrapped), true, false);
  strip->onHoverIconScreenRect = [weak](std::optional<platform::Rect> rect, std::optional<std::string> name) {
    if (HiddenIconStripPanelController* self = weak.get()) self->updateTooltip(rect, name);
  };

  auto background = frostedBackground(width, kHeight);
  strip->setFrame(background->bounds());
  strip->setAutoresizingMask(platform::Autoresizing::widthSizable | platform::Autoresizing::heightSizable);
  stripView_ = &background->addSubview(std::move(strip));

  auto panel = std::make_unique<platform::Panel>(platform::Rect::make(0, 0, width, kHeight),
                                                 platform::WindowStyle::nonactivatingPanel);
  panel->setOpaque(false);
  panel->setBackgroundColor(platform::Color::clear());
  panel->setHasShadow(true);
  panel->setLevel(platform::WindowLevel::popUpMenu);
  panel->setHidesOnDeactivate(false);
  panel->setContentView(std::move(background));
  position(*panel, platform::Size{width, kHeight}, anchor);

  panel_ = std::move(panel);
  anchorButton_ = anchor;
  panel_->orderFrontRegardless();
  shown_ = true;
  armClickOutsideMonitor();
}

void HiddenIconStripPanelController::close() {
  removeMonitors();
  if (tooltip_) tooltip_->panel().orderOut();
  tooltip_.reset();
  // A cell's action may be closing us from inside the panel's own view: keep the panel alive
  // until this turn of the queue is over.
  retired_.retire(std::move(panel_));
  stripView_ = nullptr;
  anchorButton_ = nullptr;
  shown_ = false;
}

platform::Point HiddenIconStripPanelController::anchoredOrigin(platform::Size size, const platform::Rect& anchor,
                                                               const platform::Rect& bounds) {
  const double x = anchor.midX() - size.width / 2;
  const double y = anchor.minY() - size.height - kAnchorGap;
  // The upper clamp comes last, so it wins when the bounds are too small for both.
  return platform::Point{std::min(std::max(x, bounds.minX() + kScreenInset), bounds.maxX() - size.width - kScreenInset),
                         std::min(std::max(y, bounds.minY() + kScreenInset), bounds.maxY() - size.height - kScreenInset)};
}

platform::Point HiddenIconStripPanelController::unanchoredOrigin(platform::Size size,
                                                                 const std::optional<platform::Rect>& mainVisibleFrame) {
  const platform::Rect visible = mainVisibleFrame.value_or(platform::Rect{});
  return platform::Point{visible.midX() - size.width / 2, visible.maxY() - size.height - kScreenInset};
}

std::optional<platform::Rect> HiddenIconStripPanelController::drawnAnchorRect(const platform::View& anchor) const {
  return DodiRerDrawnAnchor::drawnRect(&anchor);
}

void HiddenIconStripPanelController::position(platform::Panel& panel, platform::Size size, platform::View* anchor) {
  const auto main = platform::Screens::main();
  const std::optional<platform::Rect> mainVisible =
      main ? std::optional<platform::Rect>(main->visibleFrame) : std::nullopt;
  platform::Window* anchorWindow = anchor ? anchor->window() : nullptr;
  if (!anchorWindow) {
    panel.setFrameOrigin(unanchoredOrigin(size, mainVisible));
    return;
  }
  const platform::Rect rect = drawnAnchorRect(*anchor).value_or(anchor->convertToScreen(anchor->bounds()));
  const auto screen = anchorWindow->screen();
  const platform::Rect bounds = screen ? screen->visibleFrame : mainVisible.value_or(platform::Rect{});
  const platform::Point origin = anchoredOrigin(size, rect, bounds);
  panel.setFrame(platform::Rect{origin, size}, true);
}

void HiddenIconStripPanelController::armClickOutsideMonitor() {
  removeMonitors();
  const platform::WeakRef<HiddenIconStripPanelController> weak = this;
  const platform::EventMask clicks =
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown);
  clickOutsideMonitor_ = platform::EventMonitor::addGlobal(clicks, [weak](const platform::Event& event) {
    if (HiddenIconStripPanelController* self = weak.get()) self->handleLocalClick(event.timestamp);
  });
  localClickMonitor_ =
      platform::EventMonitor::addLocal(clicks, [weak](const platform::Event& event) -> std::optional<platform::Event> {
        if (HiddenIconStripPanelController* self = weak.get()) self->handleLocalClick(event.timestamp);
        return event;
      });
}

void HiddenIconStripPanelController::removeMonitors() {
  for (auto* token : {&clickOutsideMonitor_, &localClickMonitor_}) {
    if (*token) platform::EventMonitor::remove(**token);
    token->reset();
  }
}

void HiddenIconStripPanelController::handleLocalClick(double timestamp) {
  if (!shown_ || !panel_) return;
  const platform::Point pointer = platform::InputState::mouseLocation();
  // Clicks inside belong to the strip view, margins included.
  if (panel_->frame().contains(pointer)) return;
  dismissGuard_.recordDismiss(anchorButton_.get(), std::nullopt, pointer, timestamp);
  close();
}

void HiddenIconStripPanelController::updateTooltip(std::optional<platform::Rect> iconScreenRect,
                                                   const std::optional<std::string>& name) {
  IconTooltip::update(tooltip_, panel_.get(), iconScreenRect, name);
}

