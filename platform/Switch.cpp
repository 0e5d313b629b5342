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
  const AppearanceName appearance = effectiveAppearance();
  const Size size = intrinsicContentSize();
  const double height = size.height;
  const Rect track = Rect::make(0, (frame().height() - height) / 2, size.width, height);
  canvas.fillRoundedRect(track, height / 2,
                         isOn() ? Appearance::accentColor() : Appearance::resolve(NamedColor::quaternaryLabel, appearance));
  const double knob = height - 4;
  const double x = isOn() ? track.maxX() - knob - 2 : track.minX() + 2;
  canvas.fillRoundedRect(Rect::make(x, track.minY() + 2, knob, knob), knob / 2, enabled_ ? Color::white() : Color::white(0.6));
}

std::string Switch::describe() const {
  return View::describe() + (isOn() ? " on" : " off") + (enabled_ ? "" : " disabled");
}

}  // namespace platform
