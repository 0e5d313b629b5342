#include "platform/SearchField.h"

#include "platform/SymbolCatalogue.h"

namespace platform {

SearchField::SearchField() {
  setEditable(true);
  setBordered(true);
  setDrawsBackground(true);
  setPlaceholderString("Search");
  setFrameSize(Size{160, intrinsicContentSize().height});
}

void SearchField::draw(Canvas& canvas) {
  TextField::draw(canvas);
  if (auto icon = SymbolCatalogue::symbol("magnifyingglass", 12, FontWeight::regular, canvas.scale())) {
    const Size size = icon->size();
    canvas.drawImageTinted(*icon->image, Rect::make(4, (frame().height() - size.height) / 2, size.width, size.height),
                           Appearance::resolve(NamedColor::secondaryLabel, effectiveAppearance()));
  }
}

}  // namespace platform
