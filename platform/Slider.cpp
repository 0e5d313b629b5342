#include "platform/Slider.h"

#include "platform/Canvas.h"
#include "platform/Event.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform {
namespace {

constexpr double kKnob = 16;

}  // namespace

Slider::Slider(double minValue, double maxValue, double value) : min_(0), max_(1), value_(0) {
  setRange(minValue, maxValue);
  setDoubleValue(value);
  setFrameSize(Size{120, kHeight});
}

void Slider::setRange(double minValue, double maxValue) {
  if (!std::isfinite(minValue) || !std::isfinite(maxValue)) return;
  min_ = std::min(minValue, maxValue);
  max_ = std::max(minValue, maxValue);
  setDoubleValue(value_);
}

void Slider::setDoubleValue(double value) { value_ = std::isfinite(value) ? std::clamp(value, min_, max_) : min_; }

void Slider::mouseDown(const Event& event) {
  if (!enabled_) return;
  const double usable = frame().width() - kKnob;
  if (usable <= 0) return;
  const double x = convertFromWindow(event.locationInWindow).x - kKnob / 2;
  const double landed = min_ + (max_ - min_) * std::clamp(x / usable, 0.0, 1.0);
  setDoubleValue(tickValuesOnly_ ? closestTickMarkValue(landed) : landed);
  if (action_) action_();
}

double Slider::closestTickMarkValue(double value) const {
  if (tickMarks_ < 1) return value;
  if (tickMarks_ == 1) return (min_ + max_) / 2;
  const double step = (max_ - min_) / (tickMarks_ - 1);
  if (step <= 0) return min_;
  return std::clamp(min_ + std::round((value - min_) / step) * step, min_, max_);
}

void Slider::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const AppearanceName appearance = effectiveAppearance();
  const double mid = frame().height() / 2;
  const double usable = std::max(0.0, frame().width() - kKnob);
  const double t = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
  canvas.fillRoundedRect(Rect::make(kKnob / 2, mid - 2, usable, 4), 2, Appearance::resolve(NamedColor::quaternaryLabel, appearance));
  for (int tick = 0; tick < tickMarks_ && tickMarks_ > 1; ++tick) {
    const double x = kKnob / 2 + usable * tick / (tickMarks_ - 1);
    canvas.fillRect(Rect::make(x - 0.5, mid + 5, 1, 4), Appearance::resolve(NamedColor::tertiaryLabel, appearance));
  }
  canvas.fillRoundedRect(Rect::make(kKnob / 2, mid - 2, usable * t, 4), 2,
                         enabled_ ? Appearance::accentColor() : Appearance::resolve(NamedColor::tertiaryLabel, appearance));
  const Rect knob = Rect::make(usable * t, mid - kKnob / 2, kKnob, kKnob);
  canvas.fillRoundedRect(knob, kKnob / 2, Color::white());
  canvas.strokeRoundedRect(knob.insetBy(0.5, 0.5), kKnob / 2, Color::black(0.2));
}

std::string Slider::describe() const {
  std::ostringstream out;
  out << View::describe() << " value=" << value_ << " in " << min_ << "..." << max_;
  if (!enabled_) out << " disabled";
  return out.str();
}

}  // namespace platform
