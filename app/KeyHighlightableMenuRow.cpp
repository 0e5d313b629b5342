/*
 * Moves the keyboard highlight within a menu by clearing each custom row and then lighting the
 * chosen one; a null item leaves them all dark.
 */
#include "app/KeyHighlightableMenuRow.h"

#include "platform/Menu.h"

namespace {

KeyHighlightableMenuRow* rowOf(const platform::MenuItem* item) {
  // Items without a view, or with one of another kind, give null and are skipped.
  return item ? dynamic_cast<KeyHighlightableMenuRow*>(item->view()) : nullptr;
}

}  // namespace

void updateMenuKeyHighlight(platform::MenuItem* highlighted, platform::Menu& menu) {
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    if (KeyHighlightableMenuRow* row = rowOf(menu.item(i))) row->setKeyHighlighted(false);
  }
  if (KeyHighlightableMenuRow* row = rowOf(highlighted)) row->setKeyHighlighted(true);
}
