#include "settings/SettingsMailGlyph.h"

#include "platform/SymbolCatalogue.h"

std::optional<platform::Icon> settingsMailGlyph() {
  auto icon = platform::SymbolCatalogue::symbol("envelope", 14);
  if (icon) icon->symbolName = "mail.default";
  return icon;
}
