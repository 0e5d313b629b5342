/*
 * Draws the picture for each kind of row icon at two pixels per point, and answers nothing for a
 * size or source it cannot draw.
 */
#include "menu-bar/chevron/BarRowIcon.h"

#include "menu-bar/chevron/DodiRerRowView.h"
#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"

#include <cmath>

namespace {

constexpr double kScale = 2;

// Rounds up so that a fraction of a point is not cut off: 16 gives 32 pixels and 16.3 gives 33.
int pixelsFor(double size) { return static_cast<int>(std::ceil(size * kScale)); }

}  // namespace

std::optional<platform::Icon> BarRowIcon::panelImage(double size) const {
  // Checked before the conversion to int; the upper bound limits a canvas to 1024 pixels a side.
  if (!std::isfinite(size) || size <= 0 || size > 512) return std::nullopt;
  switch (kind) {
    case Kind::app: {
      if (!image) return std::nullopt;
      platform::Canvas canvas(pixelsFor(size), pixelsFor(size), kScale);
      canvas.drawImage(*image, platform::Rect::make(0, 0, size, size));
      return platform::Icon{canvas.finish(), false, {}};
    }
    case Kind::symbol: {
      // The symbol is drawn 2 points smaller, so a size of 2 or less leaves nothing.
      if (size - 2 <= 0) return std::nullopt;
      auto symbol = platform::SymbolCatalogue::symbol(symbolName, size - 2, platform::FontWeight::regular, kScale);
      if (!symbol || !symbol->image) return std::nullopt;
      symbol->isTemplate = true;
      return symbol;
    }
    case Kind::bluetooth: {
      platform::Canvas canvas(pixelsFor(size), pixelsFor(size), kScale);
      DodiRerRowView::drawBluetooth(canvas, platform::Rect::make(0, 0, size, size), platform::Color::black());
      return platform::Icon{canvas.finish(), true, {}};
    }
  }
  return std::nullopt;
}
