/*
 * Finds a symbol by name, then by fallback, and wraps it in a picture that tints the shape when
 * drawn.
 */
#include "search/QuickSearchColoredSymbol.h"

#include "platform/Canvas.h"
#include "platform/ImageDrawing.h"
#include "platform/SymbolCatalogue.h"

namespace {

constexpr double kPointSize = 17;

}  // namespace

platform::ImageRef quickSearchColoredSymbol(const std::string& name, const platform::DynamicColor& color,
                                            const std::string& fallback) {
  auto symbol = platform::SymbolCatalogue::picture(name, kPointSize, platform::FontWeight::semibold);
  if (!symbol) symbol = platform::SymbolCatalogue::picture(fallback, kPointSize, platform::FontWeight::semibold);
  if (!symbol) return nullptr;
  return platform::ImageDrawing::make(symbol->size(), platform::ImageDrawing::Orientation::unflipped,
                                      [shape = symbol->image, color](const platform::ImageDrawing::Context& context) {
                                        context.canvas.drawImageTinted(*shape, context.rect, color.resolve(context.appearance));
                                        return true;
                                      });
}
