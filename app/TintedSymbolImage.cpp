#include "app/TintedSymbolImage.h"

#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"

#include <cmath>

platform::ImageRef tintedSymbolImage(const std::string& name, double size, platform::Color color) {
  if (!std::isfinite(size) || size <= 0) return nullptr;
  constexpr double kScale = 2;
  const auto symbol = platform::SymbolCatalogue::symbol(name, 0.85 * size, platform::FontWeight::regular, kScale);
  if (!symbol || !symbol->image) return nullptr;
  const int pixels = static_cast<int>(std::ceil(size * kScale));
  platform::Canvas canvas(pixels, pixels, kScale);
  // The colour goes only where the symbol put ink, as a source-atop fill over it would.
  canvas.drawImageTinted(*symbol->image, platform::Rect::make(0, 0, size, size), color);
  return canvas.finish();
}
