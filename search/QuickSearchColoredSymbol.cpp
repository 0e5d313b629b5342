#include "search/QuickSearchColoredSymbol.h"

#include "platform/Canvas.h"
#include "platform/ImageDrawing.h"
#include "platform/SymbolCatalogue.h"

namespace {

constexpr double kPointSize = 17;

}  // namespace

platform::ImageRef quickSearchColoredSymbol(const std::string& name, const platform::DynamicColor& color,
                                            const std::string& fallback) {
  const std::string& shown = platform::SymbolCatalogue::has(name) ? name : fallback;
  // The symbol's own size in points; its pixels are drawn afresh for each display.
  const auto symbol = platform::SymbolCatalogue::symbol(shown, kPointSize, platform::FontWeight::semibold, 1);
  if (!symbol || !symbol->image) return nullptr;
  return platform::ImageDrawing::make(
      symbol->size(), platform::ImageDrawing::Orientation::unflipped,
      [shown, color](const platform::ImageDrawing::Context& context) {
        const auto shape = platform::SymbolCatalogue::symbol(shown, kPointSize, platform::FontWeight::semibold, context.scale);
        if (!shape || !shape->image) return false;
        context.canvas.drawImageTinted(*shape->image, context.rect, color.resolve(context.appearance));
        return true;
      });
}
