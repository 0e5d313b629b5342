#include "settings/WelcomeIllustrationView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextLayout.h"
#include "settings/SystemPalette.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace {

constexpr double kRingRadius = 47;
constexpr double kRingWidth = 10;
constexpr double kPillTopBelowCentre = 71;  // ring radius 47, line width 10, gap 14
constexpr double kBarWidth = 300;

}  // namespace

WelcomeIllustrationView::SymbolLook WelcomeIllustrationView::symbolLook(Kind kind) {
  switch (kind) {
    case Kind::shield: return {"lock.shield.fill", 92, platform::NamedColor::controlAccent};
    case Kind::waiting: return {"hourglass", 84, platform::NamedColor::secondaryLabel};
    case Kind::granted: return {"checkmark.circle.fill", 92, platform::NamedColor::systemGreen};
    case Kind::settings: return {"gearshape.fill", 84, platform::NamedColor::secondaryLabel};
    case Kind::dockless: return {"dodirer.rectangle", 88, platform::NamedColor::controlAccent};
    case Kind::moat:
    case Kind::gauge: break;
  }
  return {"", 0, platform::NamedColor::label};
}

platform::Rect WelcomeIllustrationView::pillRect(platform::Point ringCentre, platform::Size textSize) {
  const double width = textSize.width + 24;
  const double height = textSize.height + 10;
  const double top = ringCentre.y - kPillTopBelowCentre;
  return platform::Rect::make(ringCentre.x - width / 2, top - height, width, height);
}

void WelcomeIllustrationView::draw(platform::Canvas& canvas) {
  if (kind == Kind::moat) return drawMoat(canvas);
  if (kind == Kind::gauge) return drawGauge(canvas);
  drawSymbol(canvas, symbolLook(kind));
}

void WelcomeIllustrationView::drawSymbol(platform::Canvas& canvas, const SymbolLook& look) const {
  const auto symbol = platform::SymbolCatalogue::symbol(look.name, look.pointSize);
  // A symbol the system lacks leaves the picture empty.
  if (!symbol || !symbol->image) return;
  const platform::Size size = symbol->size();
  const platform::Rect box = bounds();
  canvas.drawImageTinted(*symbol->image,
                         platform::Rect::make(box.midX() - size.width / 2, box.midY() - size.height / 2, size.width,
                                              size.height),
                         platform::Appearance::resolve(look.colour, effectiveAppearance()));
}

void WelcomeIllustrationView::drawMoat(platform::Canvas& canvas) const {
  const platform::AppearanceName appearance = effectiveAppearance();
  const auto colour = [appearance](platform::NamedColor name) { return platform::Appearance::resolve(name, appearance); };
  const platform::Rect box = bounds();
  const double x0 = (box.width() - kBarWidth) / 2;
  const double middle = box.height() / 2;
  const platform::Font captionFont = platform::TextLayout::systemFont(10, platform::FontWeight::semibold);
  // Blue, green, orange, purple, pink and teal as the system draws them in this appearance.
  std::array<platform::Color, 6> squares;
  const std::array<platform::DynamicColor, 6> systemColours = {SystemPalette::blue(),   SystemPalette::green(),
                                                               SystemPalette::orange(), SystemPalette::purple(),
                                                               SystemPalette::pink(),   SystemPalette::teal()};
  std::ranges::transform(systemColours, squares.begin(),
                         [appearance](const platform::DynamicColor& system) { return system.resolve(appearance); });
  const platform::Color bar = colour(platform::NamedColor::quaternaryLabel).withAlphaComponent(0.35);

  const auto caption = [&](const char* text, double originY) {
    canvas.drawTextAt(text, platform::Point{x0, originY}, captionFont, colour(platform::NamedColor::tertiaryLabel));
  };
  caption("BEFORE", middle + 64);
  canvas.fillRoundedRect(platform::Rect::make(x0, middle + 20, kBarWidth, 40), 9, bar);
  for (std::size_t i = 0; i < squares.size(); ++i) {
    canvas.fillRoundedRect(platform::Rect::make(x0 + 269 - 28.0 * static_cast<double>(i), middle + 29, 22, 22), 5, squares[i]);
  }

  caption("AFTER", middle - 16);
  canvas.fillRoundedRect(platform::Rect::make(x0, middle - 60, kBarWidth, 40), 9, bar);
  if (const auto chevron = platform::SymbolCatalogue::symbol("chevron.left", 20, platform::FontWeight::bold);
      chevron && chevron->image) {
    const platform::Size size = chevron->size();
    canvas.drawImageTinted(*chevron->image,
                           platform::Rect::make(x0 + 225 - size.width / 2, middle - 40 - size.height / 2, size.width, size.height),
                           colour(platform::NamedColor::controlAccent));
  }
  canvas.fillRoundedRect(platform::Rect::make(x0 + 269, middle - 51, 22, 22), 5, squares[0]);
  canvas.fillRoundedRect(platform::Rect::make(x0 + 241, middle - 51, 22, 22), 5, squares[1]);
}

void WelcomeIllustrationView::drawGauge(platform::Canvas& canvas) const {
  const platform::AppearanceName appearance = effectiveAppearance();
  const auto colour = [appearance](platform::NamedColor name) { return platform::Appearance::resolve(name, appearance); };
  const platform::Rect box = bounds();
  const platform::Point centre{box.midX(), box.midY() + 16};

  canvas.strokeArc(centre, kRingRadius, 0, 2 * std::numbers::pi, colour(platform::NamedColor::quaternaryLabel),
                   kRingWidth, false);
  const double fraction = std::min(gaugeFraction, 1.0);
  if (fraction > 0) {
    // From 90 degrees clockwise.
    const double top = std::numbers::pi / 2;
    canvas.strokeArc(centre, kRingRadius, top, top - 2 * std::numbers::pi * fraction,
                     colour(platform::NamedColor::controlAccent), kRingWidth, true, true);
  }

  const platform::Font centreFont = platform::TextLayout::systemFont(28, platform::FontWeight::bold);
  const platform::TextMetrics centreSize = platform::Canvas::measureText(centerText, centreFont);
  canvas.drawTextAt(centerText, platform::Point{centre.x - centreSize.width / 2, centre.y - centreSize.height() / 2},
                    centreFont, colour(fraction > 0 ? platform::NamedColor::label : platform::NamedColor::tertiaryLabel));

  if (pillText.empty()) return;
  const platform::Font pillFont = platform::TextLayout::systemFont(12, platform::FontWeight::semibold);
  const platform::TextMetrics pillSize = platform::Canvas::measureText(pillText, pillFont);
  const platform::Rect pill = pillRect(centre, {pillSize.width, pillSize.height()});
  const platform::Color accent = colour(platform::NamedColor::controlAccent);
  canvas.fillRoundedRect(pill, pill.height() / 2, accent.withAlphaComponent(0.1));
  const platform::Rect inset = pill.insetBy(0.5, 0.5);
  canvas.strokeRoundedRect(inset, inset.height() / 2, accent.withAlphaComponent(0.3), 1);
  canvas.drawTextAt(pillText, platform::Point{pill.minX() + 12, pill.minY() + 5}, pillFont, colour(platform::NamedColor::label));
}
