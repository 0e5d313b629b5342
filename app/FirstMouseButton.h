#pragma once

#include "platform/Button.h"

// A push button that acts on the click that also brings its window forward: the buttons of
// drop-downs and of popovers shown while another application stays in front, and of cards that
// ask for one click.
class FirstMouseButton : public platform::Button {
 public:
  using platform::Button::Button;
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
};
