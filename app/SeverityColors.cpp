#include "app/SeverityColors.h"

namespace SeverityColors {

namespace {

platform::DynamicColor byAppearance(platform::Color light, platform::NamedColor system) {
  return platform::DynamicColor::byAppearance(light,
                                              platform::Appearance::resolve(system, platform::AppearanceName::darkAqua));
}

}  // namespace

const platform::Color& lightYellow() {
  static const platform::Color color = platform::Color::rgb(140, 112, 0);
  return color;
}

const platform::Color& lightOrange() {
  static const platform::Color color = platform::Color::rgb(168, 84, 0);
  return color;
}

const platform::Color& lightRed() {
  static const platform::Color color = platform::Color::rgb(215, 0, 21);
  return color;
}

const platform::DynamicColor& yellow() {
  static const platform::DynamicColor color = byAppearance(lightYellow(), platform::NamedColor::systemYellow);
  return color;
}

const platform::DynamicColor& orange() {
  static const platform::DynamicColor color = byAppearance(lightOrange(), platform::NamedColor::systemOrange);
  return color;
}

const platform::DynamicColor& red() {
  static const platform::DynamicColor color = byAppearance(lightRed(), platform::NamedColor::systemRed);
  return color;
}

const platform::Color& badgeOrange() { return lightOrange(); }

}  // namespace SeverityColors
