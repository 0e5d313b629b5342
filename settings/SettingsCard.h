#pragma once

#include "platform/Appearance.h"
#include "platform/View.h"

#include <memory>
#include <vector>

namespace platform {
class Canvas;
class StackView;
}  // namespace platform

// A rounded, softly shadowed card that stacks setting rows with hairlines between them.
class SettingsCard : public platform::View {
 public:
  explicit SettingsCard(std::vector<std::unique_ptr<platform::View>> rows);

  // Paints the card surface into `rect` of the canvas in the colours of `appearance`; any view
  // may use it, passing its own effective appearance.
  static void drawSurface(platform::Canvas& canvas, const platform::Rect& rect, platform::AppearanceName appearance);
  // The same in the system's appearance.
  static void drawSurface(platform::Canvas& canvas, const platform::Rect& rect);
  // A card with no rows holding `view` pad + 6 pt in from every edge.
  static std::unique_ptr<SettingsCard> boxed(std::unique_ptr<platform::View> view, double hPad, double vPad);

  platform::StackView& rowStack() const { return *rowStack_; }

  bool isFlipped() const override { return true; }
  platform::Size fittingSize() const override;
  void layout() override;

 protected:
  void draw(platform::Canvas& canvas) override;
  void didResize(platform::Size oldSize) override;

 private:
  platform::StackView* rowStack_ = nullptr;
  platform::View* boxedView_ = nullptr;
  double boxHPad_ = 0;
  double boxVPad_ = 0;
};
