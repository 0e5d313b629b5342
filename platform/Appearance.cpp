/*
 * Turns a colour and an appearance into the concrete colour to draw. DynamicColor::resolve starts
 * from a named or a fixed colour; a named one goes through Appearance::resolve to the light or the
 * dark table, by the family of the appearance. Entries that depend on the accent ask for it at
 * each resolve and no result is kept here. Colours already drawn therefore change only when views
 * draw again, which the two note functions prompt.
 */
#include "platform/Appearance.h"

#include "platform/NotificationCenter.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace platform {
namespace {

// Factor on the accent's red, green and blue for an active selection; a channel of 0.5 becomes
// 0.42.
constexpr double kSelectionShade = 0.84;

// Also answers for dark appearances when darkColor has no case for a name, so a change to such an
// entry shows in both.
Color lightColor(NamedColor color) {
  switch (color) {
    case NamedColor::label: return Color::black(0.85);
    case NamedColor::secondaryLabel: return Color::black(0.5);
    case NamedColor::tertiaryLabel: return Color::black(0.26);
    case NamedColor::quaternaryLabel: return Color::black(0.1);
    case NamedColor::text: return Color::black();
    case NamedColor::textBackground: return Color::white();
    case NamedColor::windowBackground: return Color::rgb(236, 236, 236);
    case NamedColor::controlBackground: return Color::white();
    case NamedColor::control: return Color::white();
    case NamedColor::controlText: return Color::black(0.85);
    case NamedColor::separator: return Color::black(0.1);
    case NamedColor::gridColor: return Color::rgb(230, 230, 230);
    case NamedColor::selectedContentBackground: {
      // An active list's selection is a deeper shade of the accent, so the accent-coloured
      // controls and glyphs elsewhere stay apart from it.
      const Color accent = Appearance::accentColor();
      return Color{accent.red * kSelectionShade, accent.green * kSelectionShade, accent.blue * kSelectionShade, accent.alpha};
    }
    case NamedColor::unemphasizedSelectedContentBackground: return Color::rgb(220, 220, 220);
    case NamedColor::selectedTextBackground: return Color::white().blended(0.3, Appearance::accentColor());
    case NamedColor::alternateSelectedControlText: return Color::white();
    case NamedColor::controlAccent: return Appearance::accentColor();
    case NamedColor::keyboardFocusIndicator: {
      Color accent = Appearance::accentColor();
      // Replaces the accent's alpha instead of scaling it, so the indicator is at 0.5 whatever
      // alpha the accent carries.
      accent.alpha = 0.5;
      return accent;
    }
    case NamedColor::placeholderText: return Color::black(0.25);
    case NamedColor::systemRed: return Color::rgb(255, 59, 48);
    case NamedColor::systemGreen: return Color::rgb(40, 205, 65);
    case NamedColor::systemOrange: return Color::rgb(255, 149, 0);
    case NamedColor::systemBlue: return Color::rgb(0, 122, 255);
    case NamedColor::systemYellow: return Color::rgb(255, 204, 0);
    case NamedColor::systemPurple: return Color::rgb(175, 82, 222);
    case NamedColor::systemPink: return Color::rgb(255, 45, 85);
    case NamedColor::systemTeal: return Color::rgb(89, 173, 196);
    case NamedColor::systemIndigo: return Color::rgb(88, 86, 214);
    case NamedColor::systemCyan: return Color::rgb(85, 190, 240);
    case NamedColor::systemBrown: return Color::rgb(162, 132, 94);
    case NamedColor::systemGray: return Color::rgb(142, 142, 147);
    case NamedColor::link: return Color::rgb(0, 104, 218);
  }
  return Color::black();
}

Color darkColor(NamedColor color) {
  switch (color) {
    case NamedColor::label: return Color::white(0.85);
    case NamedColor::secondaryLabel: return Color::white(0.55);
    case NamedColor::tertiaryLabel: return Color::white(0.25);
    case NamedColor::quaternaryLabel: return Color::white(0.1);
    case NamedColor::text: return Color::white();
    case NamedColor::textBackground: return Color::rgb(30, 30, 30);
    case NamedColor::windowBackground: return Color::rgb(50, 50, 50);
    case NamedColor::controlBackground: return Color::rgb(30, 30, 30);
    case NamedColor::control: return Color::white(0.25);
    case NamedColor::controlText: return Color::white(0.85);
    case NamedColor::separator: return Color::white(0.1);
    case NamedColor::gridColor: return Color::rgb(26, 26, 26);
    case NamedColor::unemphasizedSelectedContentBackground: return Color::rgb(70, 70, 70);
    case NamedColor::selectedTextBackground: return Color::rgb(30, 30, 30).blended(0.45, Appearance::accentColor());
    case NamedColor::alternateSelectedControlText: return Color::white();
    case NamedColor::placeholderText: return Color::white(0.25);
    case NamedColor::systemRed: return Color::rgb(255, 69, 58);
    case NamedColor::systemGreen: return Color::rgb(50, 215, 75);
    case NamedColor::systemOrange: return Color::rgb(255, 159, 10);
    case NamedColor::systemBlue: return Color::rgb(10, 132, 255);
    case NamedColor::systemYellow: return Color::rgb(255, 214, 10);
    case NamedColor::systemPurple: return Color::rgb(191, 90, 242);
    case NamedColor::systemPink: return Color::rgb(255, 55, 95);
    case NamedColor::systemTeal: return Color::rgb(106, 196, 220);
    case NamedColor::systemIndigo: return Color::rgb(94, 92, 230);
    case NamedColor::systemCyan: return Color::rgb(90, 200, 245);
    case NamedColor::systemBrown: return Color::rgb(172, 142, 104);
    case NamedColor::systemGray: return Color::rgb(152, 152, 157);
    case NamedColor::link: return Color::rgb(65, 156, 255);
    // The selected content background, the accent and the focus indicator land here: they derive
    // from the accent and share the light formula. A name added to the enum without a dark case
    // also gets its light value, with no other sign.
    default: return lightColor(color);
  }
}

}  // namespace

Color DynamicColor::resolve(AppearanceName appearance) const {
  // A named colour wins over the fixed pair: when `named` is set, neither `fixed` nor `darkFixed`
  // is used.
  Color color = named ? Appearance::resolve(*named, appearance) : fixed;
  // Matching against these two names folds four appearances into two: vibrantDark is neither, so
  // it matches darkAqua by family and takes `darkFixed`, while vibrantLight matches aqua and keeps
  // `fixed`.
  if (!named && darkFixed &&
      Appearance::bestMatch(appearance, {AppearanceName::aqua, AppearanceName::darkAqua}) == AppearanceName::darkAqua) {
    color = *darkFixed;
  }
  // Comes last so that the override lands on whichever colour was picked above, the dark one
  // included. An override of 0 still counts, since the optional is tested and not its number.
  if (alpha) color.alpha = *alpha;
  return color;
}

bool Appearance::isDark(AppearanceName name) {
  return name == AppearanceName::darkAqua || name == AppearanceName::vibrantDark;
}

std::optional<AppearanceName> Appearance::bestMatch(AppearanceName appearance,
                                                    const std::vector<AppearanceName>& candidates) {
  // The exact name is sought through the whole list first, so it beats an earlier candidate of the
  // same family: for vibrantDark, the list darkAqua, vibrantDark gives vibrantDark.
  for (const AppearanceName candidate : candidates) {
    if (candidate == appearance) return candidate;
  }
  // Without an exact match the order of the list decides within the family. A list holding only
  // aqua gives none for darkAqua, and so does an empty list.
  for (const AppearanceName candidate : candidates) {
    if (isDark(candidate) == isDark(appearance)) return candidate;
  }
  return std::nullopt;
}

Color Appearance::resolve(NamedColor color, AppearanceName appearance) {
  return isDark(appearance) ? darkColor(color) : lightColor(color);
}

// Content views are told first and the notice is posted once after them; a window without a
// content view is passed over. The notice has the same name as the one for an accent change, so
// its observers cannot tell the two apart by name.
void Appearance::noteSystemAppearanceChange() {
  for (Window* window : Window::all()) {
    if (View* content = window->contentView()) content->effectiveAppearanceDidChange();
  }
  // Views that mix the accent into their own colours repaint on this.
  NotificationCenter::shared().post(kSystemColorsDidChangeNotification);
}

void Appearance::noteSystemColorsChange() { NotificationCenter::shared().post(kSystemColorsDidChangeNotification); }

}  // namespace platform
