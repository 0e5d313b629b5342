/*
 * Builds, measures, places and paints the notice panel. The constructor creates the parts once,
 * hands them to the view tree and keeps plain pointers; layout then sets their frames from the
 * current width, and draw paints the tinted rounded background. bodyHeight is the measure that
 * both layout and the owner of the view use, so the panel's height can be worked out before its
 * frame is set.
 */
#include "usage/UsageNoticeView.h"

#include "app/FirstMouseButton.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ImageView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"

#include <algorithm>
#include <cmath>

namespace usage {

namespace {
const platform::Font& bodyFont() {
  static const platform::Font font{11, platform::FontWeight::regular};
  return font;
}
}  // namespace

UsageNoticeView::UsageNoticeView(const platform::Rect& frame) : View(frame) {
  setWantsLayer(true);
  auto icon = std::make_unique<platform::ImageView>(platform::SymbolCatalogue::symbol("info.circle", 12, platform::FontWeight::semibold));
  icon->setAccessibilityLabel("Info");
  icon->setContentTintColor(platform::DynamicColor(platform::NamedColor::controlAccent));
  icon_ = &addSubview(std::move(icon));
  auto title = platform::TextField::label(kTitle);
  title->setFont({11, platform::FontWeight::semibold});
  titleField_ = &addSubview(std::move(title));
  auto body = platform::TextField::wrappingLabel(kBody);
  body->setFont(bodyFont());
  body->setMaximumNumberOfLines(0);
  bodyField_ = &addSubview(std::move(body));
  // The notice sits in the popover, shown while another application stays in front.
  auto button = std::make_unique<FirstMouseButton>("Got It", [this] {
    if (onDismiss) onDismiss();
  });
  button->setBordered(false);
  button->setBezelStyle(platform::BezelStyle::regularSquare);
  button->setFont({11, platform::FontWeight::semibold});
  button->setContentTintColor(platform::DynamicColor(platform::NamedColor::controlAccent));
  dismissButton_ = &addSubview(std::move(button));
}

// Takes 10 off each side, as layout does: a notice 282 wide measures its text at 262. The floor of
// 1 keeps the measuring width positive for a view with no size yet.
double UsageNoticeView::bodyHeight(double width) const {
  const double bodyWidth = std::max(width - 20, 1.0);
  return std::ceil(bodyField_->cellSize(bodyWidth).height);
}

void UsageNoticeView::layout() {
  const double w = bounds().width();
  icon_->setFrame(platform::Rect::make(10, 10, 15, 15));
  titleField_->setFrame(platform::Rect::make(31, 10, w - 41, 16));
  bodyField_->setPreferredMaxLayoutWidth(std::max(w - 20, 1.0));
  const double h = bodyHeight(w);
  bodyField_->setFrame(platform::Rect::make(10, 30, w - 20, h));
  // The button starts 6 below the body, which begins at 30: a body 70 high puts it at 106, ending
  // at 122.
  dismissButton_->setFrame(platform::Rect::make(w - 64, h + 36, 54, 16));
}

void UsageNoticeView::draw(platform::Canvas& canvas) {
  const platform::AppearanceName appearance = effectiveAppearance();
  // Half a unit in, so the 1-wide stroke centred on the edge stays inside the bounds.
  const platform::Rect body = platform::Rect::make(0, 0, bounds().width(), bounds().height()).insetBy(0.5, 0.5);
  const platform::Color accent = platform::Appearance::resolve(platform::NamedColor::controlAccent, appearance);
  canvas.fillRoundedRect(body, 8, accent.withAlphaComponent(0.08));
  canvas.strokeRoundedRect(body, 8, accent.withAlphaComponent(0.22), 1);
}

}  // namespace usage
