#include "platform/SearchField.h"

#include "platform/Event.h"
#include "platform/SymbolCatalogue.h"

#include <optional>

namespace platform {

SearchField::SearchField() {
  setEditable(true);
  setBordered(true);
  setDrawsBackground(true);
  setPlaceholderString("Search");
  setFrameSize(Size{160, intrinsicContentSize().height});
}

bool SearchField::keyDown(const Event& event) {
  const bool plain = (event.modifierFlags & ModifierFlag::deviceIndependent) == 0;
  std::optional<SearchFieldCommand> command;
  if (event.keyCode == KeyCode::escape) command = SearchFieldCommand::cancelOperation;
  if (plain && event.keyCode == KeyCode::downArrow) command = SearchFieldCommand::moveDown;
  if (plain && event.keyCode == KeyCode::upArrow) command = SearchFieldCommand::moveUp;
  if (plain && (event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter)) {
    command = SearchFieldCommand::insertNewline;
  }
  if (command && commandHandler_ && commandHandler_(*command)) return true;
  return TextField::keyDown(event);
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
