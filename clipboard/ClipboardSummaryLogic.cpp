#include "clipboard/ClipboardSummaryLogic.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"

#include <algorithm>

namespace {

constexpr std::size_t kPreviewCharacters = 64;

std::string spaced(std::string_view text) {
  std::string line(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\t', ' ');
  return line;
}

}  // namespace

std::string ClipboardSummaryLogic::textPreview(std::string_view text) {
  // Quick search asks for every entry of the history on each keystroke, so the usual text
  // (plain ASCII at the front and at both ends) is cut without copying or counting the rest.
  // Line feeds and tabs count as spaces; a space is the only other ASCII blank.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  std::string_view rest = text;
  while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (!rest.empty() && ascii(rest.front()) && ascii(rest.back())) {
    if (rest.size() <= kPreviewCharacters) return spaced(rest);
    // Plain ASCII has one character a byte (with line feeds gone, no pair of bytes forms one).
    if (UnicodeText::isAscii(rest.substr(0, kPreviewCharacters + 1))) return spaced(rest.substr(0, kPreviewCharacters)) + "…";
  }
  const std::string line = TextTrim::whitespace(spaced(text));
  if (line.size() <= kPreviewCharacters) return line;
  // A window at the front settles it when it holds a character beyond the cut that the window's
  // end cannot have changed; otherwise the whole text is counted.
  constexpr std::size_t kWindow = 512;
  if (line.size() > kWindow) {
    const std::string window = UnicodeText::repaired(std::string_view(line).substr(0, kWindow));
    const auto bounds = UnicodeText::characterBounds(window);
    if (bounds.size() > kPreviewCharacters + 2) return window.substr(0, bounds[kPreviewCharacters]) + "…";
  }
  if (UnicodeText::characterCount(line) <= kPreviewCharacters) return line;
  return UnicodeText::characterPrefix(line, kPreviewCharacters) + "…";
}

std::string ClipboardSummaryLogic::preview(const ClipboardEntry& entry) {
  switch (entry.kind) {
    case ClipboardKind::text: return textPreview(entry.text);
    case ClipboardKind::image: return entry.imagePixelSize ? "Image · " + *entry.imagePixelSize : "Image";
    case ClipboardKind::files: return entry.filesLabel();
  }
  return {};
}

ClipboardEntrySummary ClipboardSummaryLogic::summary(const ClipboardEntry& entry, std::optional<std::string> imagePath) {
  ClipboardEntrySummary out{entry.id, preview(entry), entry.kind, std::nullopt, std::nullopt, std::nullopt};
  switch (entry.kind) {
    case ClipboardKind::text: out.sourceBundleID = entry.sourceBundleID; break;
    case ClipboardKind::image: out.imagePath = std::move(imagePath); break;
    case ClipboardKind::files:
      if (!entry.paths.empty()) out.firstPath = entry.paths.front();
      break;
  }
  return out;
}
