#include "usage/UsageRingView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <numbers>

namespace usage {

std::optional<UsageRingView::Plan> UsageRingView::plan(const std::optional<UsageRingModel>& ring, platform::Size size) {
  const double m = std::min(size.width, size.height);
  if (!(m > 4)) return std::nullopt;
  Plan out;
  out.lineWidth = std::max(0.2 * m, 12.0);
  out.radius = (m - out.lineWidth) / 2 - 1;
  out.center = {size.width / 2, size.height / 2};
  if (!ring || ring->isEmpty) return out;
  double angle = 90;
  const std::pair<double, double> shares[] = {
      {ring->inputFraction, 1.0}, {ring->outputFraction, 0.55}, {ring->cacheFraction, 0.28}};
  for (const auto& [fraction, alpha] : shares) {
    if (!(fraction > 0)) continue;
    const double end = angle - 360 * fraction;
    out.segments.push_back({angle, end, alpha});
    angle = end;
  }
  return out;
}

void UsageRingView::draw(platform::Canvas& canvas) {
  const auto drawn = plan(ring, bounds().size);
  if (!drawn) return;
  const platform::AppearanceName appearance = effectiveAppearance();
  const platform::Color track =
      platform::Appearance::resolve(platform::NamedColor::separator, appearance).withAlphaComponent(0.3);
  const auto radians = [](double degrees) { return degrees * std::numbers::pi / 180; };
  const platform::Point center = drawn->center;
  canvas.strokeArc(center, drawn->radius, 0, 2 * std::numbers::pi, track, drawn->lineWidth, false);
  const platform::Color accent = platform::Appearance::resolve(platform::NamedColor::controlAccent, appearance);
  for (const Segment& segment : drawn->segments) {
    canvas.strokeArc(center, drawn->radius, radians(segment.startDegrees), radians(segment.endDegrees),
                     accent.withAlphaComponent(segment.alpha), drawn->lineWidth, false, true);
  }
}

}  // namespace usage
