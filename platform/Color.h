#pragma once

namespace platform {

// A colour in straight (not premultiplied) sRGB components, each 0...1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static constexpr Color rgb(int r, int g, int b, double alpha = 1) { return Color{r / 255.0, g / 255.0, b / 255.0, alpha}; }
  static constexpr Color white(double alpha = 1) { return Color{1, 1, 1, alpha}; }
  static constexpr Color black(double alpha = 1) { return Color{0, 0, 0, alpha}; }
  static constexpr Color clear() { return Color{0, 0, 0, 0}; }
  // The same colour with its alpha set to `a`: its own alpha is replaced, not multiplied.
  constexpr Color withAlphaComponent(double a) const { return Color{red, green, blue, a}; }
  // `fraction` (0...1) of the way to `other`, every component alpha included, as the system's
  // blended(withFraction:of:) mixes two colours.
  constexpr Color blended(double fraction, Color other) const {
    const auto mix = [fraction](double from, double to) { return from + (to - from) * fraction; };
    return Color{mix(red, other.red), mix(green, other.green), mix(blue, other.blue), mix(alpha, other.alpha)};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
