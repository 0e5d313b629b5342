#pragma once

#include "platform/Color.h"

#include <optional>
#include <vector>

namespace platform {

enum class AppearanceName { aqua, darkAqua, vibrantLight, vibrantDark };

// The system's semantic colours; each resolves differently in light and dark appearances.
enum class NamedColor {
  label,
  secondaryLabel,
  tertiaryLabel,
  quaternaryLabel,
  text,
  textBackground,
  windowBackground,
  controlBackground,
  control,
  controlText,
  separator,
  gridColor,
  selectedContentBackground,
  unemphasizedSelectedContentBackground,
  selectedTextBackground,  // behind selected text while its window is key
  alternateSelectedControlText,
  controlAccent,
  keyboardFocusIndicator,
  placeholderText,
  // The system's adaptable colours ("the system red colour"): each has its own value in the
  // dark appearance.
  systemRed,
  systemGreen,
  systemOrange,
  systemBlue,
  systemYellow,
  systemPurple,
  systemPink,
  systemTeal,
  systemIndigo,
  systemCyan,
  systemBrown,
  systemGray,
  link,  // the system's link colour
};

// A colour that is either fixed or one of the named colours, resolved when it is drawn.
struct DynamicColor {
  std::optional<NamedColor> named;
  Color fixed;
  // Set by withAlphaComponent: the resolved colour's alpha, in place of its own.
  std::optional<double> alpha;
  // With it, `fixed` is the colour under light appearances and this one under dark aqua (the
  // best match of the appearance drawn in among aqua and dark aqua; no match counts as light).
  std::optional<Color> darkFixed;

  DynamicColor() : fixed(Color::clear()) {}
  DynamicColor(NamedColor name) : named(name) {}  // NOLINT: converts on purpose
  DynamicColor(Color color) : fixed(color) {}     // NOLINT: converts on purpose

  static DynamicColor byAppearance(Color light, Color dark) {
    DynamicColor color(light);
    color.darkFixed = dark;
    return color;
  }

  // The same colour drawn at alpha `a` in every appearance: "the separator colour at alpha 0.6"
  // is 0.6, not the separator's own alpha times 0.6.
  DynamicColor withAlphaComponent(double a) const {
    DynamicColor copy = *this;
    copy.alpha = a;
    return copy;
  }
  Color resolve(AppearanceName appearance) const;
  friend bool operator==(const DynamicColor& a, const DynamicColor& b) {
    return a.named == b.named && (a.named || a.fixed == b.fixed) && a.alpha == b.alpha && a.darkFixed == b.darkFixed;
  }
};

namespace Appearance {
bool isDark(AppearanceName name);
// The system appearance the program follows (light or dark).
AppearanceName current();
// The first of `candidates` of the same family (light or dark) as `appearance`.
std::optional<AppearanceName> bestMatch(AppearanceName appearance, const std::vector<AppearanceName>& candidates);
// The user's accent colour. It can change while the program runs; the system then posts
// kSystemColorsDidChangeNotification.
Color accentColor();
// The notice the system posts when the accent or another system colour changes.
inline constexpr const char* kSystemColorsDidChangeNotification = "NSSystemColorsDidChangeNotification";
Color resolve(NamedColor color, AppearanceName appearance);
// Tells every window of the program that the system appearance changed, so views that
// follow it can refresh; the simulated desktop calls it when a test switches the appearance.
void noteSystemAppearanceChange();
// Tells the program that the user picked another accent colour: the system-colours notice goes
// out. Views resolve the accent when they draw; the simulated desktop calls it when a test
// changes the accent.
void noteSystemColorsChange();
}  // namespace Appearance

}  // namespace platform
