#include "search/QuickSearchColoredSymbol.h"

#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"

#include <cmath>

namespace {

constexpr double kPointSize = 17;
constexpr double kScale = 2;

}  // namespace

platform::ImageRef quickSearchColoredSymbol(const std::string& name, platform::Color color, const std::string& fallback) {
  auto symbol = platform::SymbolCatalogue::symbol(name, kPointSize, platform::FontWeight::semibold, kScale);
  if (!symbol || !symbol->image) symbol = platform::SymbolCatalogue::symbol(fallback, kPointSize, platform::FontWeight::semibold, kScale);
  if (!symbol || !symbol->image) return nullptr;
  const platform::Image& shape = *symbol->image;
  platform::Canvas canvas(shape.width(), shape.height(), shape.scale());
  canvas.drawImageTinted(shape, platform::Rect::make(0, 0, shape.size().width, shape.size().height), color);
  return canvas.finish();
}
