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
  // Only a long text needs its characters counted.
  if (line.size() <= kPreviewCharacters || UnicodeText::characterCount(line) <= kPreviewCharacters) return line;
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
