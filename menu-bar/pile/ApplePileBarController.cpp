/*
 * Places and shows a floating strip of icon cells under the overflow arrow, and takes it down
 * again. A call to show works out the frame, keeps an identical bar, and otherwise hides the old
 * one before building a new panel around a strip view. Hovering a cell comes back through a weak
 * callback that updates the tooltip. The shown keys and frame are stored only once the panel is
 * up, and hiding clears them, so they describe the bar now on screen.
 */
#include "menu-bar/pile/ApplePileBarController.h"

#include "menu-bar/chevron/HiddenIconStripPanelController.h"
#include "menu-bar/chevron/IconTooltip.h"
#include "platform/Color.h"
#include "platform/MainQueue.h"
#include "platform/VisualEffectView.h"
#include "platform/Window.h"

#include <algorithm>
#include <utility>

// Defined here because the header only forward-declares Panel and IconTooltip, and unique_ptr
// needs the full types to destroy them.
ApplePileBarController::ApplePileBarController() = default;
ApplePileBarController::~ApplePileBarController() = default;

// For a bar 200 wide on a screen from 0 to 1440, an arrow at 50 gives x = 8 and one at 1400 gives
// 1232. The right edge is applied last, so it wins when the bar is wider than the screen.
platform::Rect ApplePileBarController::barFrame(std::size_t cellCount, double arrowMidX, double barBottomY,
                                                const platform::Rect& screenFrame) {
  const double w = HiddenIconStripView::kCell * static_cast<double>(cellCount) + 2 * HiddenIconStripView::kMargin;
  // Clamped against the whole screen, not its visible frame; no vertical clamp.
  const double x = std::min(std::max(arrowMidX - w / 2, screenFrame.minX() + kScreenInset), screenFrame.maxX() - w - kScreenInset);
  return platform::Rect::make(x, barBottomY - kBarGap - kHeight, w, kHeight);
}

void ApplePileBarController::show(std::vector<HiddenIconStripView::Cell> cells, std::vector<std::string> keys,
                                  double arrowMidX, double barBottomY, const platform::Screen& screen) {
  if (cells.empty()) {
    hide();
    return;
  }
  const platform::Rect frame = barFrame(cells.size(), arrowMidX, barBottomY, screen.frame);
  const bool unchanged = shown_ && keys == shownKeys_ && frame == shownFrame_ && panel_ && panel_->isVisible();
  // The same bar stays up with its cells and actions, so repeated updates never flicker.
  if (unchanged) return;
  hide();

  const platform::WeakRef<ApplePileBarController> weak = this;
  auto strip = std::make_unique<HiddenIconStripView>(std::move(cells), true, false);
  // Weak, because a retired strip can outlive the controller.
  strip->onHoverIconScreenRect = [weak](std::optional<platform::Rect> rect, std::optional<std::string> name) {
    if (ApplePileBarController* self = weak.get()) self->updateTooltip(rect, name);
  };
  auto background = HiddenIconStripPanelController::frostedBackground(frame.width(), kHeight);
  strip->setFrame(background->bounds());
  strip->setAutoresizingMask(platform::Autoresizing::widthSizable | platform::Autoresizing::heightSizable);
  // Only borrowed: the background owns the strip, and the panel takes the background below.
  stripView_ = &background->addSubview(std::move(strip));

  auto panel = std::make_unique<platform::Panel>(frame, platform::WindowStyle::nonactivatingPanel);
  panel->setOpaque(false);
  panel->setBackgroundColor(platform::Color::clear());
  panel->setHasShadow(true);
  panel->setLevel(kLevel);
  panel->setCollectionBehavior(platform::CollectionBehavior::canJoinAllSpaces | platform::CollectionBehavior::stationary |
                               platform::CollectionBehavior::ignoresCycle);
  // A panel set to hide on deactivation would vanish as soon as another application became active.
  panel->setHidesOnDeactivate(false);
  panel->setReleasedWhenClosed(false);
  panel->setContentView(std::move(background));
  panel->setFrame(frame, true);

  panel_ = std::move(panel);
  panel_->orderFrontRegardless();
  shown_ = true;
  shownKeys_ = std::move(keys);
  shownFrame_ = frame;
}

void ApplePileBarController::hide() {
  // The tooltip has a panel of its own, so it is ordered out before the object is dropped.
  if (tooltip_) tooltip_->panel().orderOut();
  tooltip_.reset();
  retired_.retire(std::move(panel_));
  // The strip now belongs to the retired panel, so this pointer must not be followed any more.
  stripView_ = nullptr;
  shown_ = false;
  shownKeys_.clear();
  shownFrame_ = platform::Rect{};
}


void ApplePileBarController::updateTooltip(std::optional<platform::Rect> iconScreenRect,
                                           const std::optional<std::string>& name) {
  IconTooltip::update(tooltip_, panel_.get(), iconScreenRect, name);
}
