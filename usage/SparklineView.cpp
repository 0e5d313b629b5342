#include "usage/SparklineView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"

#include <algorithm>

namespace usage {

namespace {
constexpr double kInset = 3;
constexpr double kDot = 3.2;
}  // namespace

std::optional<SparklineView::Plot> SparklineView::plot(const std::vector<std::optional<std::int64_t>>& series,
                                                       platform::Size size) {
  const std::size_t n = series.size();
  if (!(size.width > 0) || !(size.height > 0) || n < 2) return std::nullopt;
  Plot out;
  out.baseline = size.height - kInset;
  const double dx = (size.width - 2 * kInset) / static_cast<double>(n - 1);
  const double h = out.baseline - kInset;
  std::vector<platform::Point> run;
  for (std::size_t i = 0; i < n; ++i) {
    if (!series[i]) {
      if (!run.empty()) out.runs.push_back(std::move(run));
      run.clear();
      continue;
    }
    const double v = static_cast<double>(std::clamp<std::int64_t>(*series[i], 0, 100));
    run.push_back({kInset + static_cast<double>(i) * dx, out.baseline - v / 100 * h});
  }
  if (!run.empty()) out.runs.push_back(std::move(run));
  return out;
}

void SparklineView::draw(platform::Canvas& canvas) {
  const auto chart = plot(series, bounds().size);
  if (!chart) return;
  const platform::AppearanceName appearance = effectiveAppearance();
  const double w = bounds().width();
  const platform::Color separator =
      platform::Appearance::resolve(platform::NamedColor::separator, appearance).withAlphaComponent(0.6);
  canvas.strokeLine({kInset, chart->baseline}, {w - kInset, chart->baseline}, separator, 0.5);
  const platform::Color accent = platform::Appearance::resolve(platform::NamedColor::controlAccent, appearance);
  const platform::Color area = accent.withAlphaComponent(0.14);
  for (const auto& run : chart->runs) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      // The area under each step, as the two triangles of its trapezoid.
      const platform::Point a = run[i - 1];
      const platform::Point b = run[i];
      canvas.fillTriangle({a.x, chart->baseline}, a, b, area);
      canvas.fillTriangle({a.x, chart->baseline}, b, {b.x, chart->baseline}, area);
    }
    for (std::size_t i = 1; i < run.size(); ++i) canvas.strokeLine(run[i - 1], run[i], accent, 1.5);
    // The dots round off every join and end of the line.
    for (const platform::Point p : run) {
      canvas.fillOval(platform::Rect::make(p.x - kDot / 2, p.y - kDot / 2, kDot, kDot), accent);
    }
  }
}

}  // namespace usage
