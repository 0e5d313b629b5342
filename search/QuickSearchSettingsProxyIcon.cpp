#include "search/QuickSearchSettingsProxyIcon.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"

#include <cmath>

namespace {
constexpr double kScale = 2;
}  // namespace

platform::ImageRef quickSearchSettingsProxyIcon(const std::string& symbol, double size) {
  if (!(size > 0)) return nullptr;
  const bool power = symbol == "battery.100percent" || symbol == "bolt.fill";
  const platform::Color tint = power ? platform::Appearance::resolve(platform::NamedColor::systemGreen, platform::Appearance::current())
                                     : platform::Color{0.72, 0.72, 0.72, 1};
  const int pixels = static_cast<int>(std::ceil(size * kScale));
  platform::Canvas canvas(pixels, pixels, kScale);
  const double inset = size * 0.045;
  const platform::Rect tile = platform::Rect::make(inset, inset, size - 2 * inset, size - 2 * inset);
  const double radius = tile.width() * 0.2237;
  {
    // White 0.3 at the top to white 0.12 at the bottom, one pixel row at a time.
    auto saved = canvas.save();
    canvas.clipRoundedRect(tile, radius);
    const double step = 1 / kScale;
    for (double y = tile.minY(); y < tile.maxY(); y += step) {
      const double t = (y - tile.minY()) / tile.height();
      const double white = 0.3 + (0.12 - 0.3) * t;
      canvas.fillRect(platform::Rect::make(tile.minX(), y, tile.width(), step), platform::Color{white, white, white, 1});
    }
  }
  canvas.strokeRoundedRect(tile, radius, platform::Color{1, 1, 1, 0.1}, size * 0.012);
  auto icon = platform::SymbolCatalogue::symbol(symbol, size * 0.46, platform::FontWeight::semibold, kScale);
  if (!icon || !icon->image) icon = platform::SymbolCatalogue::symbol("gearshape.fill", size * 0.46, platform::FontWeight::semibold, kScale);
  if (icon && icon->image) {
    const platform::Size glyph = icon->size();
    canvas.drawImageTinted(*icon->image,
                           platform::Rect::make((size - glyph.width) / 2, (size - glyph.height) / 2, glyph.width, glyph.height), tint);
  }
  return canvas.finish();
}
