#pragma once

#include "platform/Appearance.h"
#include "platform/Color.h"
#include "platform/View.h"

#include <functional>
#include <string>

namespace platform {

// A colour well: a swatch of its colour that opens the shared colour panel on a click (a
// second click on the active well lets it go). The panel's choice becomes the well's colour
// and runs its action, as each pick does.
class ColorWell : public View {
 public:
  ColorWell() = default;

  // The colour's components in the well's appearance: a named colour (the system red, the
  // accent) is resolved as it is drawn, so it follows dark mode and another accent.
  Color color() const { return color_.resolve(effectiveAppearance()); }
  // Sets the colour without running the action (what the owner shows).
  void setColor(DynamicColor color) {
    color_ = std::move(color);
    setNeedsDisplay();
  }
  bool isEnabled() const { return enabled_; }
  // A disabled well stops being the colour panel's active well.
  void setEnabled(bool enabled);
  // Whether the colour panel's picks come to this well.
  bool isActive() const;
  void setAction(std::function<void()> action) { action_ = std::move(action); }

  // The colour panel answers with `color` for this well: it becomes the colour and the action
  // runs. A disabled well takes no colour.
  void takeColorFromPanel(Color color);

  Size intrinsicContentSize() const override { return Size{44, 24}; }
  void mouseDown(const Event& event) override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  DynamicColor color_ = Color::white();
  bool enabled_ = true;
  std::function<void()> action_;
};

}  // namespace platform
