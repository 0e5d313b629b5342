#include "clipboard/ClipboardPasteAsMenu.h"

#include "app/AppSettings.h"
#include "clipboard/ClipboardEntry.h"

#include <algorithm>
#include <string>
#include <vector>

int ClipboardPasteAsMenu::family(ClipboardTransform transform) {
  using T = ClipboardTransform;
  switch (transform) {
    case T::trim: case T::stripLineBreaks: case T::collapseSpaces: case T::removeDiacritics: return 0;
    case T::upper: case T::lower: case T::title: case T::sentence: case T::swapCase: return 1;
    case T::snake: case T::kebab: case T::camel: case T::pascal: case T::constant: case T::dot: return 2;
    case T::urlEncode: case T::urlDecode: case T::slug: return 3;
    case T::base64Encode: case T::base64Decode: return 4;
    case T::htmlEncode: case T::htmlDecode: return 5;
    case T::sortLines: case T::reverseLines: case T::uniqueLines: return 6;
    case T::jsonEscape: case T::jsonUnescape: return 7;
    case T::rot13: case T::reverseText: return 8;
  }
  return 8;
}

std::unique_ptr<platform::MenuItem> ClipboardPasteAsMenu::item(const ClipboardEntry& entry,
                                                                const platform::MenuItem::Action& action) {
  if (entry.kind != ClipboardKind::text) return nullptr;
  const std::vector<ClipboardTransform> transforms = visibleOrdered(AppSettings::shared().clipboardEnabledTransforms());
  if (transforms.empty()) return nullptr;
  auto submenu = std::make_unique<platform::Menu>("Paste As");
  const std::string id = entry.id.uuidString();
  std::optional<int> lastFamily;
  for (const ClipboardTransform transform : transforms) {
    if (lastFamily && *lastFamily != family(transform)) submenu->addItem(platform::MenuItem::separator());
    lastFamily = family(transform);
    platform::MenuItem& added = submenu->addItem(std::string(label(transform)), action, "");
    added.setRepresentedObject(id + "|" + std::string(rawValue(transform)));
  }
  auto holder = std::make_unique<platform::MenuItem>("Paste As", platform::MenuItem::Action{}, "");
  holder->setSubmenu(std::move(submenu));
  return holder;
}

std::optional<ClipboardPasteAsMenu::Choice> ClipboardPasteAsMenu::parse(const std::any& representedObject) {
  const auto* text = std::any_cast<std::string>(&representedObject);
  if (!text) return std::nullopt;
  std::vector<std::string> parts;
  // At most two parts, empty ones left out: bars before the first part separate nothing, and
  // everything after the bar that ends the first part is the second.
  const std::size_t start = std::min(text->find_first_not_of('|'), text->size());
  const std::size_t bar = text->find('|', start);
  if (bar == std::string::npos) {
    parts.push_back(text->substr(start));
  } else {
    parts.push_back(text->substr(start, bar - start));
    parts.push_back(text->substr(bar + 1));
  }
  std::erase_if(parts, [](const std::string& part) { return part.empty(); });
  if (parts.size() != 2) return std::nullopt;
  const auto id = platform::Uuid::fromString(parts[0]);
  const auto transform = fromRawValue<ClipboardTransform>(parts[1]);
  if (!id || !transform) return std::nullopt;
  return Choice{*id, *transform};
}
