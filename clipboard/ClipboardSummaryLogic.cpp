#include "clipboard/ClipboardSummaryLogic.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"

#include <algorithm>

namespace {
constexpr std::size_t kPreviewCharacters = 64;
}  // namespace

std::string ClipboardSummaryLogic::textPreview(std::string_view text) {
  std::string line(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\t', ' ');
  line = TextTrim::whitespace(line);
  // Only a long text needs its characters counted, and only as far as the cut: quick search
  // asks for every entry of the history on each keystroke.
  if (line.size() <= kPreviewCharacters) return line;
  // Plain ASCII has one character a byte (with line feeds gone, no pair of bytes forms one).
  if (UnicodeText::isAscii(std::string_view(line).substr(0, kPreviewCharacters + 1))) {
    return line.substr(0, kPreviewCharacters) + "…";
  }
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
