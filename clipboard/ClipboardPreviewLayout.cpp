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
  // Line feeds and tabs become spaces, then blanks other than line breaks go from both ends.
  // Only a window at the front is copied and counted, so a long text costs no more than a
  // short one: every listed row is configured on each keystroke.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'; };
  std::string_view rest = entry.text;
  while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
  constexpr std::size_t kLongest = 4096;
  const bool long_ = rest.size() > kLongest;
  if (long_) {
    rest = rest.substr(0, kLongest);
  } else {
    while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
  }
  const auto spaced = [](std::string_view piece) {
    std::string out(piece);
    std::ranges::replace(out, '\n', ' ');
    std::ranges::replace(out, '\t', ' ');
    return out;
  };
  // Plain ASCII has one character a byte (with line feeds gone, no pair of bytes forms one), so
  // only the first 90 bytes and the one after them need looking at.
  if (rest.size() > kPreviewCharacters && UnicodeText::isAscii(rest.substr(0, kPreviewCharacters + 1))) {
    return spaced(rest.substr(0, kPreviewCharacters)) + "\u2026";
  }
  if (rest.size() <= kPreviewCharacters && UnicodeText::isAscii(rest)) return spaced(rest);
  const std::string text = spaced(rest);
  constexpr std::size_t kWindow = 512;
  const bool cut = long_ || text.size() > kWindow;
  std::string shown = UnicodeText::repaired(cut ? std::string_view(text).substr(0, kWindow) : std::string_view(text));
  auto bounds = UnicodeText::characterBounds(shown);
  if (cut && bounds.size() - 1 <= kPreviewCharacters) {
    // Fewer characters than needed in the window: count the whole text, trimmed at both ends.
    std::string_view whole = entry.text;
    while (!whole.empty() && blank(whole.front())) whole.remove_prefix(1);
    while (!whole.empty() && blank(whole.back())) whole.remove_suffix(1);
    std::string all(whole);
    std::ranges::replace(all, '\n', ' ');
    std::ranges::replace(all, '\t', ' ');
    shown = UnicodeText::repaired(all);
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
  // The longest run of whole characters that fits with the ellipsis. A shorter run is never
  // wider, so halving the range finds it in a few measurements instead of one per character.
  const std::vector<std::string> characters = UnicodeText::characters(text);
  std::vector<std::size_t> ends{0};
  for (const std::string& character : characters) ends.push_back(ends.back() + character.size());
  std::size_t fits = 0;
  std::size_t tooWide = characters.size();
  while (tooWide - fits > 1) {
    const std::size_t middle = fits + (tooWide - fits) / 2;
    if (width(text.substr(0, ends[middle]) + "\u2026") <= maxWidth) fits = middle;
    else tooWide = middle;
  }
  return text.substr(0, ends[fits]) + "\u2026";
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
