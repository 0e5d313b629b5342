/*
 * Shows one model as two text fields above a thin share bar. configure stores the row's values,
 * places the fields and asks for a redraw; the fields show the texts, while draw paints the bar
 * from the stored fraction. Hovering offers the tooltip text that configure built.
 */
#include "usage/BreakdownModelRowView.h"

#include "app/PopoverTooltip.h"
#include "platform/Canvas.h"
#include "platform/TextField.h"

#include <algorithm>
#include <cmath>

namespace usage {

BreakdownModelRowView::BreakdownModelRowView(const platform::Rect& frame) : View(frame) {
  auto label = platform::TextField::label("");
  label->setFont({12, platform::FontWeight::regular});
  label->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  // These pointers are set only here, and the other methods use them without a null check, so both
  // fields must stay subviews for the view's lifetime.
  labelField_ = &addSubview(std::move(label));
  auto tokens = platform::TextField::label("");
  tokens->setFont({11, platform::FontWeight::medium});
  tokens->setAlignment(platform::TextAlignment::right);
  tokensField_ = &addSubview(std::move(tokens));
}

void BreakdownModelRowView::configure(const UsageBreakdownModelRow& row) {
  labelField_->setStringValue(row.label);
  tokensField_->setStringValue(row.tokensText);
  fraction_ = row.fraction;
  tooltipText_ = row.label + " \u00B7 " + row.tokensText + " Tokens";
  layout();
  // The bar is painted by draw, not by a subview, so a new fraction needs its own redraw.
  setNeedsDisplay();
}

void BreakdownModelRowView::layout() {
  const double w = bounds().width();
  // The split is 55 to 45: a 200 pt row gives 110 and 90.
  labelField_->setFrame(platform::Rect::make(0, 1, 0.55 * w, 15));
  tokensField_->setFrame(platform::Rect::make(0.55 * w, 1, 0.45 * w, 15));
}

double BreakdownModelRowView::barWidth() const {
  // clamp would let NaN through, so it becomes 0 first.
  const double f = std::isnan(fraction_) ? 0 : std::clamp(fraction_, 0.0, 1.0);
  return bounds().width() * f;
}

void BreakdownModelRowView::draw(platform::Canvas& canvas) {
  const platform::AppearanceName appearance = effectiveAppearance();
  const double y = bounds().height() - 3;
  const platform::Color track =
      platform::Appearance::resolve(platform::NamedColor::separator, appearance).withAlphaComponent(0.5);
  canvas.fillRoundedRect(platform::Rect::make(0, y, bounds().width(), 2), 1, track);
  const platform::Color bar =
      platform::Appearance::resolve(platform::NamedColor::controlAccent, appearance).withAlphaComponent(0.85);
  // Painted after the track so that it lies on top.
  canvas.fillRoundedRect(platform::Rect::make(0, y, barWidth(), 2), 1, bar);
}

void BreakdownModelRowView::updateTrackingAreas() {
  while (!trackingAreas().empty()) removeTrackingArea(trackingAreas().front().id);
  // No mouse-moved events are needed, as the whole row shares one tooltip.
  addTrackingArea(platform::Rect{}, platform::TrackingOption::inVisibleRect | platform::TrackingOption::activeAlways |
                                        platform::TrackingOption::mouseEnteredAndExited);
}

void BreakdownModelRowView::mouseEntered(const platform::Event&) {
  if (auto tooltip = tooltip_.lock()) tooltip->request(tooltipText_.value_or(""), *this, bounds());
}

void BreakdownModelRowView::mouseExited(const platform::Event&) {
  if (auto tooltip = tooltip_.lock()) tooltip->cancel();
}

}  // namespace usage
