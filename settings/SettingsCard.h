#pragma once

#include "platform/Geometry.h"
#include "platform/View.h"

#include <memory>

namespace platform {
class Canvas;
}

// The settings window's card: a rounded, softly shadowed surface that frames a group of
// controls. This form holds one boxed view; it draws its surface behind it.
class SettingsCard : public platform::View {
 public:
  // How far the drawn surface sits inside the card's bounds.
  static constexpr double kSurfaceMargin = 6;

  // A card that holds `view`, kept `hPad` + 6 in from its leading and trailing edges and
  // `vPad` + 6 from its top and bottom.
  static std::unique_ptr<SettingsCard> boxed(std::unique_ptr<platform::View> view, double hPad, double vPad);
  // Paints the card surface for `rect` (in canvas space) into `canvas`.
  static void drawSurface(platform::Canvas& canvas, const platform::Rect& rect, platform::AppearanceName appearance);

  platform::View* boxedView() const { return boxed_; }

  bool isFlipped() const override { return true; }
  platform::Size fittingSize() const override;
  void layout() override;

 protected:
  void draw(platform::Canvas& canvas) override;
  void didResize(platform::Size) override { layout(); }

 private:
  platform::View* boxed_ = nullptr;
  double hPad_ = 0;
  double vPad_ = 0;
};
