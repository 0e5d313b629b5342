#include "app/TintedSymbolImage.h"

#include "platform/Canvas.h"
#include "platform/ImageDrawing.h"
#include "platform/SymbolCatalogue.h"

#include <cmath>

platform::ImageRef tintedSymbolImage(const std::string& name, double size, const platform::DynamicColor& color) {
  if (!std::isfinite(size) || size <= 0) return nullptr;
  if (!platform::SymbolCatalogue::has(name)) return nullptr;
  const double pointSize = 0.85 * size;
  return platform::ImageDrawing::make(
      platform::Size{size, size}, platform::ImageDrawing::Orientation::unflipped,
      [name, pointSize, color](const platform::ImageDrawing::Context& context) {
        const auto symbol = platform::SymbolCatalogue::symbol(name, pointSize, platform::FontWeight::regular, context.scale);
        if (!symbol || !symbol->image) return false;
        // The colour goes only where the symbol put ink, as a source-atop fill over it would.
        context.canvas.drawImageTinted(*symbol->image, context.rect, color.resolve(context.appearance));
        return true;
      });
}
