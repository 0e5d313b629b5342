#include "clipboard/ClipboardPreviewLayout.h"

#include "app/UnicodeText.h"
#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardSummaryLogic.h"

#include <algorithm>
#include <cmath>

namespace ClipboardPreviewLayout {

std::string rowText(const ClipboardEntry& entry) {
  if (entry.kind == ClipboardKind::text) return ClipboardSummaryLogic::textPreview(entry.text, kPreviewCharacters);
  // Pictures and file lists read as they do everywhere else.
  return ClipboardSummaryLogic::preview(entry);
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
  // The longest run of whole characters that fits with the ellipsis. A shorter run is never
  // wider, so halving the range finds it in a few measurements instead of one per character.
  // Counted in the text as drawn, broken sequences read as U+FFFD, so the ends fall between
  // its characters.
  const std::string whole = UnicodeText::repaired(text);
  const std::vector<std::size_t> ends = UnicodeText::characterBounds(whole);
  std::size_t fits = 0;
  std::size_t tooWide = ends.size() - 1;
  while (tooWide - fits > 1) {
    const std::size_t middle = fits + (tooWide - fits) / 2;
    if (width(whole.substr(0, ends[middle]) + "\u2026") <= maxWidth) fits = middle;
    else tooWide = middle;
  }
  return whole.substr(0, ends[fits]) + "\u2026";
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
