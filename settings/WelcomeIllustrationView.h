#pragma once

#include "platform/View.h"

#include <string>

// The picture above a welcome card's texts: a symbol, the before/after menu bars, or the usage
// ring. Drawn from its bounds alone, so it looks the same in any window.
class WelcomeIllustrationView : public platform::View {
 public:
  enum class Kind { moat, shield, waiting, granted, settings, gauge, dockless };

  Kind kind = Kind::moat;
  double gaugeFraction = 0;
  std::string centerText;
  std::string pillText;

  // The symbol, its point size and colour for the symbol kinds; empty name for the others.
  struct SymbolLook {
    const char* name;
    double pointSize;
    platform::NamedColor colour;
  };
  static SymbolLook symbolLook(Kind kind);
  // The usage ring's pill (y up, in bounds) for a text of `textSize`.
  static platform::Rect pillRect(platform::Point ringCentre, platform::Size textSize);

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  void drawMoat(platform::Canvas& canvas) const;
  void drawGauge(platform::Canvas& canvas) const;
  void drawSymbol(platform::Canvas& canvas, const SymbolLook& look) const;
};
