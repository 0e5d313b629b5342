#pragma once

#include "platform/Button.h"

// A push button that acts on the click that also brings its window forward.
class FirstMouseButton : public platform::Button {
 public:
  using platform::Button::Button;
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
};
