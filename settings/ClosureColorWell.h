#pragma once

#include "platform/View.h"

#include <functional>

// A colour well that reports every change through its callback.
class ClosureColorWell : public platform::View {
 public:
  explicit ClosureColorWell(std::function<void(platform::Color)> onChange);

  platform::Color color() const { return color_; }
  // Sets the colour without reporting it, as the placing pane does.
  void setColor(platform::Color color) { color_ = color; }
  // The well's action: a colour picked in the panel.
  void pickColor(platform::Color color);

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  void colorChanged();

  std::function<void(platform::Color)> onChange_;
  platform::Color color_ = platform::Color::white();
};
