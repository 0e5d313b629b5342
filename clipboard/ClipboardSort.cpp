#include "clipboard/ClipboardSort.h"

#include "app/TextCase.h"
#include "app/UnicodeText.h"

#include <algorithm>

std::string ClipboardSearchLogic::searchText(const ClipboardEntry& entry) {
  switch (entry.kind) {
    case ClipboardKind::text: return entry.text;
    case ClipboardKind::image: return entry.imagePixelSize ? "Image · " + *entry.imagePixelSize : "Image";
    case ClipboardKind::files: return UnicodeText::join(entry.paths, " ");
  }
  return {};
}

std::string ClipboardSearchLogic::folded(std::string_view text) {
  // Plain ASCII has no diacritics and is already composed: lower case is all there is to do,
  // and it is far cheaper than the full path on every keystroke over a long history.
  if (UnicodeText::isAscii(text)) {
    std::string lower(text);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
  }
  return UnicodeText::nfc(TextCase::lower(UnicodeText::removingDiacritics(text)));
}

bool ClipboardSearchLogic::matches(const ClipboardEntry& entry, std::string_view foldedQuery) {
  // An ASCII text against an ASCII query: compared in place, ignoring case, with no copy.
  if (entry.kind == ClipboardKind::text && UnicodeText::isAscii(foldedQuery) && UnicodeText::isAscii(entry.text)) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto found = std::search(entry.text.begin(), entry.text.end(), foldedQuery.begin(), foldedQuery.end(),
                                   [&](char a, char b) { return lower(a) == b; });
    return found != entry.text.end() || foldedQuery.empty();
  }
  return folded(searchText(entry)).find(foldedQuery) != std::string::npos;
}
