/*
 * Builds and places the small text bubble that names a strip's hovered cell. The constructor makes
 * a hidden panel whose blurred background holds one label, and the static update does the rest: it
 * creates the tooltip on first need, sizes it to the text, places it and shows it. The caller's
 * pointer is the only state kept between hovers, so taking the tooltip down merely hides the
 * panel. The text must be set before the label is measured, because both the size and the position
 * follow from that measurement.
 */
#include "menu-bar/chevron/IconTooltip.h"

#include "app/FrostMask.h"
#include "platform/Color.h"
#include "platform/Screen.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/VisualEffectView.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadius = 5;
constexpr double kInsetX = 7;
constexpr double kInsetY = 3;
constexpr double kGapUnderStrip = 4;
constexpr double kScreenInset = 4;

// Falls back to the main screen when the strip is on none. With no main screen either the result
// is empty, and update then skips the clamping.
std::optional<platform::Rect> boundsFor(const platform::Window& strip) {
  if (const auto screen = strip.screen()) return screen->visibleFrame;
  const auto main = platform::Screens::main();
  if (!main) return std::nullopt;
  return main->visibleFrame;
}

}  // namespace

IconTooltip::IconTooltip() {
  auto label = platform::TextField::label("");
  label->setFont(platform::TextLayout::systemFont(kFontSize));
  label->setTextColor(platform::NamedColor::label);
  label->setBackgroundColor(platform::Color::clear());
  label->setDrawsBackground(false);
  label->setBordered(false);
  label->setEditable(false);

  auto background = std::make_unique<platform::VisualEffectView>(platform::Rect::make(0, 0, 40, 20));
  background->setMaterial(platform::VisualMaterial::toolTip);
  background->setState(platform::VisualEffectState::active);
  background->setWantsLayer(true);
  background->layer().cornerRadius = kRadius;
  background->layer().masksToBounds = true;
  background->setMaskImage(FrostMask::image(kRadius).roundedMask());
  // The background view owns the label and the panel later owns the background, so this plain
  // pointer is good for as long as panel_ keeps that content view.
  label_ = &background->addSubview(std::move(label));

  panel_ = std::make_unique<platform::Panel>(platform::Rect::make(0, 0, 40, 20), platform::WindowStyle::nonactivatingPanel);
  panel_->setOpaque(false);
  panel_->setBackgroundColor(platform::Color::clear());
  panel_->setHasShadow(true);
  panel_->setLevel(kLevel);
  panel_->setHidesOnDeactivate(false);
  panel_->setContentView(std::move(background));
}

IconTooltip::~IconTooltip() = default;

void IconTooltip::update(std::unique_ptr<IconTooltip>& tooltip, const platform::Window* strip,
                         std::optional<platform::Rect> iconScreenRect, const std::optional<std::string>& name) {
  // The strip is tested here because everything below dereferences it.
  const bool hasSomethingToShow = iconScreenRect && name && !name->empty() && strip;
  if (!hasSomethingToShow) {
    if (tooltip) tooltip->panel().orderOut();
    return;
  }
  if (!tooltip) tooltip = std::make_unique<IconTooltip>();
  const auto bounds = boundsFor(*strip);
  platform::TextField& label = tooltip->label();
  label.setStringValue(*name);
  const platform::Size natural = label.fittingSize();
  // Rounded up so that a fractional text size does not clip the last glyph.
  const double tw = std::ceil(natural.width);
  const double th = std::ceil(natural.height);
  label.setFrame(platform::Rect::make(kInsetX, kInsetY, tw, th));
  const double w = tw + 2 * kInsetX;
  const double h = th + 2 * kInsetY;
  double x = iconScreenRect->midX() - w / 2;
  // The right limit is applied last, so it wins when the tooltip is too wide for both. Text of
  // 43.2 by 13.1 gives a panel of 58 by 20; under a cell centred at 1900 on a frame from 0 to
  // 1920, x goes from 1871 to 1858.
  if (bounds) x = std::min(std::max(x, bounds->minX() + kScreenInset), bounds->maxX() - w - kScreenInset);
  // Screen y grows upwards, so minY is the strip's lower edge: with it at 1000 and a height of 20,
  // y is 976.
  const double y = strip->frame().minY() - kGapUnderStrip - h;
  tooltip->panel().setFrame(platform::Rect::make(x, y, w, h), true);
  tooltip->panel().orderFrontRegardless();
}
