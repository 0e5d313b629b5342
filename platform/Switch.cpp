#include "platform/Switch.h"

#include "platform/Canvas.h"

namespace platform {

Switch::Switch() { setFrameSize(kSize); }

void Switch::performClick() {
  if (!enabled_) return;
  state_ = isOn() ? ControlState::off : ControlState::on;
  if (action_) {
    const auto action = action_;
    action();
  }
}

void Switch::mouseDown(const Event&) { performClick(); }

void Switch::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const AppearanceName appearance = effectiveAppearance();
  const bool dark = Appearance::isDark(appearance);
  const Size size = intrinsicContentSize();
  const double height = size.height;
  const Rect track = Rect::make(0, (frame().height() - height) / 2, size.width, height);
  const double radius = height / 2;
  if (!enabled_) canvas.beginLayer();
  if (isOn()) {
    canvas.fillRoundedRect(track, radius, Appearance::accentColor());
  } else {
    // The system's off track: a grey groove with a rim, plain to see on a white card.
    canvas.fillRoundedRect(track, radius, dark ? Color::white(0.18) : Color::black(0.16));
    canvas.strokeRoundedRect(track.insetBy(0.25, 0.25), radius - 0.25, dark ? Color::white(0.14) : Color::black(0.12), 0.5);
  }
  const double knob = height - 4;
  const double x = isOn() ? track.maxX() - knob - 2 : track.minX() + 2;
  const Rect knobRect = Rect::make(x, track.minY() + 2, knob, knob);
  // A soft shadow under the knob, a little lower than it, as the light falls from above.
  canvas.fillOval(knobRect.insetBy(-0.5, -0.5).offsetBy(0, 0.5), Color::black(0.22));
  canvas.fillOval(knobRect, Color::white());
  canvas.strokeArc(Point{knobRect.midX(), knobRect.midY()}, knob / 2 - 0.25, 0, 2 * 3.14159265358979323846, Color::black(0.08),
                   0.5, false);
  if (!enabled_) canvas.endLayer(0.5);
}

std::string Switch::describe() const {
  return View::describe() + (isOn() ? " on" : " off") + (enabled_ ? "" : " disabled");
}

}  // namespace platform
