#include "app/TintedSymbolImage.h"

#include "platform/Canvas.h"
#include "platform/ImageDrawing.h"
#include "platform/SymbolCatalogue.h"

#include <cmath>

platform::ImageRef tintedSymbolImage(const std::string& name, double size, const platform::DynamicColor& color) {
  if (!std::isfinite(size) || size <= 0) return nullptr;
  const auto symbol = platform::SymbolCatalogue::picture(name, 0.85 * size, platform::FontWeight::regular);
  if (!symbol) return nullptr;
  return platform::ImageDrawing::make(platform::Size{size, size}, platform::ImageDrawing::Orientation::unflipped,
                                      [shape = symbol->image, color](const platform::ImageDrawing::Context& context) {
                                        // The colour goes only where the symbol put ink, as a
                                        // source-atop fill over it would.
                                        context.canvas.drawImageTinted(*shape, context.rect, color.resolve(context.appearance));
                                        return true;
                                      });
}
