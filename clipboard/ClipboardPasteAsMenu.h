#pragma once

#include "clipboard/ClipboardTransform.h"
#include "platform/Menu.h"
#include "platform/Uuid.h"

#include <any>
#include <memory>
#include <optional>

struct ClipboardEntry;

// The "Paste As" submenu of a text entry: one item per enabled transform, titled by its label,
// carrying "UUID|rawValue" as its represented object.
namespace ClipboardPasteAsMenu {

struct Choice {
  platform::Uuid id;
  ClipboardTransform transform;
};

// None for pictures and file lists, and when no transform is enabled. `action` runs for the
// chosen item, which carries the represented object.
std::unique_ptr<platform::MenuItem> item(const ClipboardEntry& entry, const platform::MenuItem::Action& action);
// The entry and transform of a submenu item's represented object; none unless it is a text of
// exactly two non-empty parts, a UUID and a transform's raw value.
std::optional<Choice> parse(const std::any& representedObject);
// Which group of transforms a transform belongs to; separators stand between groups.
int family(ClipboardTransform transform);

}  // namespace ClipboardPasteAsMenu
