#pragma once

#include "platform/PasteboardItem.h"

#include <optional>

struct ClipboardEntry;
class ClipboardHistoryStore;

// What a row dragged out of the clipboard panel carries.
namespace ClipboardDrag {
// Text: the text. Picture: TIFF (when the file decodes), the PNG bytes as stored and the file's
// URL. File list: the first path's URL only. None when there is nothing to drag.
std::optional<platform::PasteboardItem> writer(const ClipboardEntry& entry, const ClipboardHistoryStore& store);
}  // namespace ClipboardDrag
