/*
 * Draws one bar per bucket over a baseline with a label below, and answers hovering with a tooltip
 * for the bucket under the pointer. geometry derives the measures from the bounds and the number
 * of bars, and both draw and hoverAt start from it, so the slots that are painted and the slots
 * that are hit stay the same. Nothing is cached: a change to bars or bounds counts from the next
 * call.
 */
#include "usage/BreakdownBarsView.h"

#include "app/PopoverTooltip.h"
#include "platform/Canvas.h"
#include "platform/Event.h"

#include <algorithm>
#include <cmath>

namespace usage {

namespace {
const platform::Font kLabelFont{10, platform::FontWeight::medium};
}

std::optional<BreakdownBarsView::Geo> BreakdownBarsView::geometry() const {
  const double w = bounds().width();
  const double h = bounds().height();
  // Written as a negation so that a NaN size is rejected too. The check on bars also protects the
  // division below and the size() - 1 in hoverAt.
  if (!(w > 0) || !(h > 0) || bars.empty()) return std::nullopt;
  Geo geo;
  // The lowest 14 pt are kept for labels. At 280 by 80 with 7 bars, the baseline is 66, the plot
  // 64, the slot 40 and the bar 26.
  geo.baseline = h - 14;
  geo.plotHeight = std::max(geo.baseline - 2, 1.0);
  geo.slotWidth = w / static_cast<double>(bars.size());
  geo.barWidth = std::max(std::min(geo.slotWidth - 4, 26.0), 3.0);
  return geo;
}

platform::Rect BreakdownBarsView::barRect(std::size_t index, const Geo& geo) const {
  const UsageBreakdownDayBar& bar = bars.at(index);
  const double centre = static_cast<double>(index) * geo.slotWidth + geo.slotWidth / 2;
  // NaN is tested first because clamp would pass it through. With a plot of 64, a fraction of 0.5
  // gives a height of 32.
  const double fraction = std::isnan(bar.fraction) ? 0 : std::clamp(bar.fraction, 0.0, 1.0);
  const double height = bar.isEmpty ? 2 : std::max(fraction * geo.plotHeight, 3.0);
  return platform::Rect::make(centre - geo.barWidth / 2, geo.baseline - height, geo.barWidth, height);
}

std::optional<BreakdownBarsView::Hover> BreakdownBarsView::hoverAt(double x) const {
  const auto geo = geometry();
  if (!geo || std::isnan(x)) return std::nullopt;
  const double slot = std::floor(x / geo->slotWidth);
  const auto last = static_cast<double>(bars.size() - 1);
  // The clamp must come before the cast: converting a negative double to an unsigned type is
  // undefined. An x of -5 gives slot -1 and so bar 0.
  const auto index = static_cast<std::size_t>(std::clamp(slot, 0.0, last));
  const UsageBreakdownDayBar& bar = bars[index];
  Hover out;
  out.index = index;
  out.text = bar.isEmpty ? bar.dayLabel + " \u00B7 No Usage" : bar.dayLabel + " \u00B7 " + bar.tokensText + " Tokens";
  // Covers the whole slot from the inset to the baseline, not just the bar.
  out.rect = platform::Rect::make(static_cast<double>(index) * geo->slotWidth, geo->topInset, geo->slotWidth,
                                  geo->baseline - geo->topInset);
  return out;
}

void BreakdownBarsView::draw(platform::Canvas& canvas) {
  const auto geo = geometry();
  if (!geo) return;
  const platform::AppearanceName appearance = effectiveAppearance();
  const platform::Color line =
      platform::Appearance::resolve(platform::NamedColor::separator, appearance).withAlphaComponent(0.6);
  canvas.strokeLine({0, geo->baseline}, {bounds().width(), geo->baseline}, line, 0.5);
  const platform::Color accent = platform::Appearance::resolve(platform::NamedColor::controlAccent, appearance);
  const platform::Color labelColor = platform::Appearance::resolve(platform::NamedColor::secondaryLabel, appearance);
  // Measured once from a digit, so all the labels sit on one text baseline.
  const double ascent = platform::Canvas::measureText("0", kLabelFont).ascent;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const platform::Color fill = accent.withAlphaComponent(bars[i].isEmpty ? 0.15 : 0.85);
    canvas.fillRoundedRect(barRect(i, *geo), 2, fill);
    const double centre = static_cast<double>(i) * geo->slotWidth + geo->slotWidth / 2;
    const double labelWidth = platform::Canvas::measureText(bars[i].dayLabel, kLabelFont).width;
    canvas.drawText(bars[i].dayLabel, {centre - labelWidth / 2, geo->baseline + 1 + ascent}, kLabelFont, labelColor);
  }
}

// Old areas go first, so repeated calls leave a single one.
void BreakdownBarsView::updateTrackingAreas() {
  while (!trackingAreas().empty()) removeTrackingArea(trackingAreas().front().id);
  addTrackingArea(platform::Rect{}, platform::TrackingOption::inVisibleRect | platform::TrackingOption::activeAlways |
                                        platform::TrackingOption::mouseEnteredAndExited |
                                        platform::TrackingOption::mouseMoved);
}

void BreakdownBarsView::hover(const platform::Event& event) {
  auto tooltip = tooltip_.lock();
  if (!tooltip) return;
  // The event is in window coordinates, while hoverAt expects the view's own.
  if (const auto found = hoverAt(convertFromWindow(event.locationInWindow).x)) tooltip->request(found->text, *this, found->rect);
}

void BreakdownBarsView::mouseExited(const platform::Event&) {
  if (auto tooltip = tooltip_.lock()) tooltip->cancel();
}

}  // namespace usage
