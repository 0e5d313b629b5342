#include "settings/SettingsCard.h"

#include "platform/Canvas.h"
#include "platform/StackView.h"
#include "settings/SettingsCardMath.h"

using namespace SettingsCardMath;

SettingsCard::SettingsCard(std::vector<std::unique_ptr<platform::View>> rows) {
  auto stack = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  stack->setSpacing(0);
  stack->setAlignment(platform::StackAlignment::fill);
  rowStack_ = &addSubview(std::move(stack));
  for (auto& row : rows) rowStack_->addArrangedSubview(std::move(row));
}

std::unique_ptr<SettingsCard> SettingsCard::boxed(std::unique_ptr<platform::View> view, double hPad, double vPad) {
  auto card = std::make_unique<SettingsCard>(std::vector<std::unique_ptr<platform::View>>{});
  card->boxHPad_ = hPad + kSurfaceInset;
  card->boxVPad_ = vPad + kSurfaceInset;
  card->boxedView_ = &card->addSubview(std::move(view));
  card->layout();
  return card;
}

platform::Size SettingsCard::fittingSize() const {
  if (fixedWidth() && fixedHeight()) return {*fixedWidth(), *fixedHeight()};
  platform::Size inner;
  platform::Size pads;
  if (boxedView_) {
    inner = boxedView_->fittingSize();
    pads = {2 * boxHPad_, 2 * boxVPad_};
  } else {
    inner = rowStack_->fittingSize();
    pads = {2 * kRowInsetX, 2 * kRowInsetY};
  }
  return {fixedWidth().value_or(inner.width + pads.width), fixedHeight().value_or(inner.height + pads.height)};
}

void SettingsCard::layout() {
  const platform::Size size = frame().size;
  if (boxedView_) {
    boxedView_->setFrame(platform::Rect::make(boxHPad_, boxVPad_, std::max(0.0, size.width - 2 * boxHPad_),
                                              std::max(0.0, size.height - 2 * boxVPad_)));
    rowStack_->setFrame(platform::Rect::make(kRowInsetX, kRowInsetY, 0, 0));
    return;
  }
  const double width = std::max(0.0, size.width - 2 * kRowInsetX);
  rowStack_->setFixedWidth(width);
  const double height = rowStack_->fittingSize().height;
  rowStack_->setFixedWidth(std::nullopt);
  rowStack_->setFrame(platform::Rect::make(kRowInsetX, kRowInsetY, width, height));
  rowStack_->layout();
}

void SettingsCard::didResize(platform::Size) { layout(); }

void SettingsCard::drawSurface(platform::Canvas& canvas, const platform::Rect& rect) {
  drawSurface(canvas, rect, platform::Appearance::current());
}

void SettingsCard::drawSurface(platform::Canvas& canvas, const platform::Rect& rect,
                               platform::AppearanceName appearance) {
  const platform::Rect surface = platform::Rect::make(rect.origin.x + kSurfaceInset, rect.origin.y + kSurfaceInset,
                                                      rect.size.width - 2 * kSurfaceInset,
                                                      rect.size.height - 2 * kSurfaceInset);
  if (surface.size.width <= 0 || surface.size.height <= 0) return;
  // The canvas has no shadows: a few widening rings of black 12 % in all stand in for a 4-pt
  // blur lifted 1 pt up.
  constexpr int kRings = 4;
  for (int ring = kRings; ring >= 1; --ring) {
    const platform::Rect shadow = platform::Rect::make(surface.origin.x - ring * 0.5, surface.origin.y - 1 - ring * 0.5,
                                                       surface.size.width + ring, surface.size.height + ring);
    canvas.fillRoundedRect(shadow, kSurfaceRadius + ring * 0.5, platform::Color::black(0.12 / kRings));
  }
  const platform::Color fill = platform::Appearance::resolve(platform::NamedColor::controlBackground, appearance);
  canvas.fillRoundedRect(surface, kSurfaceRadius, fill);
  canvas.fillRoundedRect(surface, kSurfaceRadius, fill);
  canvas.strokeRoundedRect(surface, kSurfaceRadius,
                           platform::Appearance::resolve(platform::NamedColor::separator, appearance), 1);
}

void SettingsCard::draw(platform::Canvas& canvas) {
  // The surface follows the card's own appearance, like its rows' text and its hairlines.
  drawSurface(canvas, bounds(), effectiveAppearance());
  const auto& rows = rowStack_->arrangedSubviews();
  if (rows.size() < 2) return;
  std::vector<double> maxYs;
  for (const platform::View* row : rows) maxYs.push_back(rowStack_->frame().origin.y + row->frame().maxY());
  const platform::Color separator =
      platform::Appearance::resolve(platform::NamedColor::separator, effectiveAppearance());
  for (const Hairline& line : hairlines(maxYs, frame().size.width)) {
    canvas.strokeLine(line.from, line.to, separator, kHairlineWidth);
  }
}
