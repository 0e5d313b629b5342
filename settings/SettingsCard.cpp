#include "settings/SettingsCard.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"

#include <algorithm>

std::unique_ptr<SettingsCard> SettingsCard::boxed(std::unique_ptr<platform::View> view, double hPad, double vPad) {
  auto card = std::make_unique<SettingsCard>();
  card->hPad_ = hPad;
  card->vPad_ = vPad;
  if (view) card->boxed_ = &card->addSubview(std::move(view));
  return card;
}

void SettingsCard::drawSurface(platform::Canvas& canvas, const platform::Rect& rect, platform::AppearanceName appearance) {
  const double m = kSurfaceMargin;
  const platform::Rect surface = platform::Rect::make(rect.minX() + m, rect.minY() + m, rect.width() - 2 * m, rect.height() - 2 * m);
  if (surface.isEmpty()) return;
  constexpr double kRadius = 12;
  const platform::Color fill = platform::Appearance::resolve(platform::NamedColor::controlBackground, appearance);
  // A soft shadow one point above the surface (the canvas runs y down), faded over its blur.
  for (int ring = 4; ring >= 1; --ring) {
    const double grow = ring;
    const platform::Rect shadow = platform::Rect::make(surface.minX() - grow / 2, surface.minY() - 1 - grow / 2,
                                                       surface.width() + grow, surface.height() + grow);
    canvas.fillRoundedRect(shadow, kRadius + grow / 2, platform::Color::black(0.12 / 4));
  }
  canvas.fillRoundedRect(surface, kRadius, fill);
  canvas.strokeRoundedRect(surface, kRadius, platform::Appearance::resolve(platform::NamedColor::separator, appearance), 1);
}

platform::Size SettingsCard::fittingSize() const {
  platform::Size inner{0, 0};
  if (boxed_) inner = boxed_->fittingSize();
  platform::Size size{std::max(inner.width, 0.0) + 2 * (hPad_ + kSurfaceMargin),
                      std::max(inner.height, 0.0) + 2 * (vPad_ + kSurfaceMargin)};
  if (fixedWidth()) size.width = *fixedWidth();
  if (fixedHeight()) size.height = *fixedHeight();
  return size;
}

void SettingsCard::layout() {
  if (!boxed_) return;
  const double x = hPad_ + kSurfaceMargin;
  const double y = vPad_ + kSurfaceMargin;
  boxed_->setFrame(platform::Rect::make(x, y, std::max(0.0, frame().width() - 2 * x), std::max(0.0, frame().height() - 2 * y)));
}

void SettingsCard::draw(platform::Canvas& canvas) { drawSurface(canvas, canvasRect(bounds()), effectiveAppearance()); }
