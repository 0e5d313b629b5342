/*
 * Shows one reusable, click-through panel beside the element last asked about. A request stores
 * its text and geometry in `pending_`, then either moves the visible panel or starts the show
 * timer, which places the panel from that same record when it fires. Leaving an element starts a
 * short hide timer that the next request stops, so the panel moves between neighbours without
 * vanishing. Both timers' callbacks capture the bare object, so the destructor has to stop them.
 */
#include "app/PopoverTooltip.h"

#include "platform/Screen.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/Timer.h"
#include "platform/View.h"
#include "platform/VisualEffectView.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMargin = 4;
constexpr double kHorizontalPadding = 7;
constexpr double kVerticalPadding = 4;
constexpr double kWidestText = 260;
constexpr double kNarrowScreenText = 66;

}  // namespace

PopoverTooltip::PopoverTooltip() {
  auto label = platform::TextField::wrappingLabel("");
  label->setFont(platform::TextLayout::systemFont(platform::TextLayout::kSmallSystemFontSize));
  label->setTextColor(platform::NamedColor::label);
  label->setBackgroundColor(platform::Color::clear());
  label->setDrawsBackground(false);
  label->setBordered(false);
  label->setEditable(false);
  label->setSelectable(false);
  label->setAlignment(platform::TextAlignment::left);

  auto effect = std::make_unique<platform::VisualEffectView>();
  effect->setMaterial(platform::VisualMaterial::toolTip);
  effect->setState(platform::VisualEffectState::active);
  effect->setWantsLayer(true);
  effect->layer().cornerRadius = 5;
  effect->layer().masksToBounds = true;
  effect->setMaskImage(platform::VisualEffectView::RoundedMask{11, 5, 5});
  // The label is handed over to the effect view, so `label_` only borrows it and is valid while
  // the panel keeps that content view.
  label_ = &effect->addSubview(std::move(label));

  panel_ = std::make_unique<platform::Panel>(platform::Rect::make(0, 0, 40, 20),
                                             platform::WindowStyle::borderless | platform::WindowStyle::nonactivatingPanel);
  panel_->setOpaque(false);
  panel_->setBackgroundColor(platform::Color::clear());
  panel_->setHasShadow(true);
  panel_->setLevel(kLevel);
  panel_->setHidesOnDeactivate(false);
  panel_->setIgnoresMouseEvents(true);
  panel_->setContentView(std::move(effect));
}

PopoverTooltip::~PopoverTooltip() {
  stopShowTimer();
  stopHideTimer();
  if (platform::Window* parent = panel_->parentWindow()) parent->removeChildWindow(*panel_);
}

void PopoverTooltip::stopShowTimer() {
  if (showTimer_) showTimer_->invalidate();
  showTimer_.reset();
}

void PopoverTooltip::stopHideTimer() {
  if (hideTimer_) hideTimer_->invalidate();
  hideTimer_.reset();
}

void PopoverTooltip::request(const std::string& text, platform::View& view, const platform::Rect& localRect) {
  if (text.empty()) return;
  platform::Window* window = view.window();
  if (!window) return;
  const platform::Rect element = window->convertRectToScreen(view.convertToWindow(localRect));
  // With neither a window screen nor a main screen, the element's own rectangle serves as the area
  // to stay inside.
  platform::Rect screen = element;
  if (const auto own = window->screen()) {
    screen = own->visibleFrame;
  } else if (const auto main = platform::Screens::main()) {
    screen = main->visibleFrame;
  }
  pending_ = Pending{text, element, screen, window};
  // Cancels a hide that is still waiting, which is what lets a tip survive the gap between two
  // elements.
  stopHideTimer();
  if (visible_) {
    place();
    return;
  }
  // A show already pending keeps its start and then shows the latest request.
  if (showTimer_) return;
  showTimer_ = platform::Timer::scheduled(kShowDelay, false, [this](platform::Timer&) { showTimerFired(); });
}

void PopoverTooltip::showTimerFired() {
  showTimer_.reset();
  if (!pending_) return;
  visible_ = true;
  place();
}

void PopoverTooltip::place() {
  if (!pending_) return;
  label_->setStringValue(pending_->text);
  const platform::Rect screen = pending_->screen;
  const double budget = screen.width() - 40;
  // The limit is for the text alone, so it leaves out the 14 points of padding, 7 on each side. A
  // screen 1440 wide gives a budget of 1400, hence a limit of 260 - 14 = 246. Budgets under 80 use
  // the fixed 66, which equals 80 - 14, so the limit does not jump at the threshold.
  const double limit = budget >= 80 ? std::min(budget, kWidestText) - 14 : kNarrowScreenText;
  label_->setPreferredMaxLayoutWidth(limit);
  const platform::Size intrinsic = label_->intrinsicContentSize();
  const double textWidth = std::ceil(std::min(limit, intrinsic.width));
  // The second height is measured at the width the label really gets; the larger one is used so
  // that wrapped lines are not cut off.
  const double textHeight = std::ceil(std::max(intrinsic.height, label_->cellSize(textWidth).height));
  label_->setFrame(platform::Rect::make(kHorizontalPadding, kVerticalPadding, textWidth, textHeight));
  const double width = textWidth + 2 * kHorizontalPadding;
  const double height = textHeight + 2 * kVerticalPadding;

  const platform::Rect element = pending_->elementScreenRect;
  double x = element.midX() - width / 2;
  x = std::max(x, screen.minX() + kMargin);
  // Applied after the left edge, so the right edge wins when the tip is wider than the room.
  x = std::min(x, screen.maxX() - width - kMargin);
  // Below the element; above it when there is no room below.
  double y = element.minY() - kMargin - height;
  // Screen y grows upwards. For an element from y 100 to 120 and a tip 22 high, the place below is
  // 100 - 4 - 22 = 74; if the screen starts at 80 that is too low, and the tip goes to 120 + 4 =
  // 124.
  if (y < screen.minY() + kMargin) y = element.maxY() + kMargin;
  y = std::min(y, screen.maxY() - height - kMargin);
  panel_->setFrame(platform::Rect::make(x, y, width, height), true);

  platform::Window* target = pending_->parent.get();
  // Attached again only when the parent differs, so moving within one window leaves the child
  // relation alone.
  if (panel_->parentWindow() != target) {
    if (platform::Window* old = panel_->parentWindow()) old->removeChildWindow(*panel_);
    if (target) target->addChildWindow(*panel_);
  }
  panel_->orderFront();
}

void PopoverTooltip::cancel() {
  stopShowTimer();
  // Before the tip shows, stopping the show timer is all there is to do; once it shows, it stays
  // for `kHideDelay` in case another request follows.
  if (!visible_) return;
  stopHideTimer();
  hideTimer_ = platform::Timer::scheduled(kHideDelay, false, [this](platform::Timer&) {
    hideTimer_.reset();
    hideNow();
  });
}

void PopoverTooltip::hideNow() {
  stopShowTimer();
  stopHideTimer();
  visible_ = false;
  if (platform::Window* parent = panel_->parentWindow()) parent->removeChildWindow(*panel_);
  panel_->orderOut();
  pending_.reset();
}
