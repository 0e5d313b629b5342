#pragma once

#include "platform/ColorWell.h"

#include <functional>

// A colour well that reports every change through its callback: a click opens the shared
// colour panel, and each colour picked there is reported.
class ClosureColorWell : public platform::ColorWell {
 public:
  explicit ClosureColorWell(std::function<void(platform::Color)> onChange);

  // The well's action: a colour picked in the panel.
  void pickColor(platform::Color color) { takeColorFromPanel(color); }

 private:
  std::function<void(platform::Color)> onChange_;
};
