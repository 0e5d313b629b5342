#include "clipboard/ClipboardSort.h"

#include "app/TextCase.h"
#include "app/UnicodeText.h"

std::string ClipboardSearchLogic::searchText(const ClipboardEntry& entry) {
  switch (entry.kind) {
    case ClipboardKind::text: return entry.text;
    case ClipboardKind::image: return entry.imagePixelSize ? "Image · " + *entry.imagePixelSize : "Image";
    case ClipboardKind::files: return UnicodeText::join(entry.paths, " ");
  }
  return {};
}

std::string ClipboardSearchLogic::folded(std::string_view text) {
  return UnicodeText::nfc(TextCase::lower(UnicodeText::removingDiacritics(text)));
}

bool ClipboardSearchLogic::matches(const ClipboardEntry& entry, std::string_view foldedQuery) {
  return folded(searchText(entry)).find(foldedQuery) != std::string::npos;
}
