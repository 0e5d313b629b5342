#include "clipboard/ClipboardPreviewLayout.h"

#include "app/UnicodeText.h"
#include "clipboard/ClipboardEntry.h"

#include <algorithm>
#include <cmath>

namespace ClipboardPreviewLayout {

std::string rowText(const ClipboardEntry& entry) {
  switch (entry.kind) {
    case ClipboardKind::image:
      return entry.imagePixelSize ? "Image \u00B7 " + *entry.imagePixelSize : std::string("Image");
    case ClipboardKind::files:
      return entry.filesLabel();
    case ClipboardKind::text:
      break;
  }
  std::string text = entry.text;
  std::ranges::replace(text, '\n', ' ');
  std::ranges::replace(text, '\t', ' ');
  // White space other than line breaks, at both ends.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  text = text.substr(start, end - start);
  // Characters are counted over a window at the front only: a long text costs no more than a
  // short one, which matters when every row is configured on each keystroke.
  constexpr std::size_t kWindow = 4096;
  const bool cut = text.size() > kWindow;
  std::string shown = UnicodeText::repaired(cut ? std::string_view(text).substr(0, kWindow) : std::string_view(text));
  auto bounds = UnicodeText::characterBounds(shown);
  if (cut && bounds.size() - 1 <= kPreviewCharacters) {
    shown = UnicodeText::repaired(text);
    bounds = UnicodeText::characterBounds(shown);
  }
  if (bounds.size() - 1 <= kPreviewCharacters) return shown;
  shown.resize(bounds[kPreviewCharacters]);
  return shown + "\u2026";
}

double rowImageWidth(platform::Size size) {
  const double width = std::max(1.0, size.width);
  const double drawn = size.height > 1 ? kImageHeight * width / size.height : kImageHeight * width;
  return std::min(drawn, kThumbW);
}

double textStart(bool hasImage) { return hasImage ? kLeftPad + kPinW + kThumbW + kGap : kLeftPad + kPinW; }

platform::Size scaledToFit(platform::Size size, platform::Size bound) {
  if (size.width <= 0 || size.height <= 0) return size;
  const double factor = std::min(bound.height / size.height, bound.width / size.width);
  if (!(factor < 1)) return size;
  return platform::Size{std::floor(size.width * factor), std::floor(size.height * factor)};
}

double filesPreviewHeight(std::size_t paths) {
  return std::clamp(static_cast<double>(paths) * 18 + 24, 80.0, 300.0);
}

platform::Size previewSize(const ClipboardEntry& entry, std::optional<platform::Size> picture) {
  switch (entry.kind) {
    case ClipboardKind::image:
      if (!picture) return kMissingPicture;
      return platform::Size{picture->width + 16, picture->height + 16 + 22};
    case ClipboardKind::files:
      return platform::Size{kTextPreview.width, filesPreviewHeight(entry.paths.size())};
    case ClipboardKind::text:
      break;
  }
  return kTextPreview;
}

std::string truncate(const std::string& text, double maxWidth, const std::function<double(const std::string&)>& width) {
  if (maxWidth <= 0) return "";
  if (width(text) <= maxWidth) return text;
  std::vector<std::string> characters = UnicodeText::characters(text);
  std::string kept = text;
  while (!characters.empty()) {
    if (width(kept + "\u2026") <= maxWidth) break;
    kept.resize(kept.size() - characters.back().size());
    characters.pop_back();
  }
  return kept + "\u2026";
}

}  // namespace ClipboardPreviewLayout

std::optional<platform::Rect> previewKeepZoneBridge(const platform::Rect& a, const platform::Rect& b) {
  if (a.isEmpty() || b.isEmpty()) return std::nullopt;
  double left = 0;
  double right = 0;
  if (b.minX() > a.maxX()) {
    left = a.maxX();
    right = b.minX();
  } else if (a.minX() > b.maxX()) {
    left = b.maxX();
    right = a.minX();
  } else {
    return std::nullopt;
  }
  const double bottom = std::max(a.minY(), b.minY());
  const double top = std::min(a.maxY(), b.maxY());
  if (top <= bottom || right <= left) return std::nullopt;
  return platform::Rect::make(left, bottom, right - left, top - bottom);
}
