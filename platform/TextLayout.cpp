#include "platform/TextLayout.h"

#include "platform/TextShaping.h"

#include <cmath>
#include <cstdint>
#include <pango/pango.h>

namespace platform {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Byte offsets where a cut may fall without splitting a character as drawn (a letter with its
// marks, an emoji sequence), from the start to the end.
std::vector<std::size_t> cutPoints(const std::string& valid) {
  std::vector<std::size_t> cuts;
  const auto length = static_cast<int>(std::min<std::size_t>(valid.size(), INT32_MAX));
  const glong characters = g_utf8_strlen(valid.data(), length);
  std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
  pango_get_log_attrs(valid.data(), length, -1, pango_language_from_string("en"), attributes.data(),
                      static_cast<int>(attributes.size()));
  const char* at = valid.data();
  for (glong i = 0; i <= characters; ++i) {
    if (attributes[static_cast<std::size_t>(i)].is_cursor_position || i == 0 || i == characters) {
      cuts.push_back(static_cast<std::size_t>(at - valid.data()));
    }
    if (i < characters) at = g_utf8_next_char(at);
  }
  return cuts;
}

// The largest count in [0, last] for which `fits` holds, assuming it holds for every smaller
// count once it holds for one (texts only grow wider as characters are added); 0 when none does.
template <typename Fits>
std::size_t largestFitting(std::size_t last, Fits&& fits) {
  std::size_t low = 0, high = last;
  while (low < high) {
    const std::size_t middle = low + (high - low + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

std::string_view withoutTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A paragraph without line breaks, broken by Pango: between words, and inside a word only when
// the word alone is too wide. Spaces where a line was broken are dropped.
std::vector<std::string> wrapParagraph(std::string_view paragraph, const Font& font, double maxWidth) {
  if (TextLayout::width(paragraph, font) <= maxWidth) return {std::string(withoutTrailingSpaces(paragraph))};
  const std::string valid = TextShaping::validUtf8(paragraph);
  const TextShaping::Layout layout = TextShaping::makeWrapped(valid, font, maxWidth);
  std::vector<std::string> lines;
  for (GSList* line = pango_layout_get_lines_readonly(layout.get()); line; line = line->next) {
    const auto* laid = static_cast<const PangoLayoutLine*>(line->data);
    const std::string_view text =
        std::string_view(valid).substr(static_cast<std::size_t>(laid->start_index), static_cast<std::size_t>(laid->length));
    lines.emplace_back(withoutTrailingSpaces(text));
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace

double TextLayout::width(std::string_view text, const Font& font) {
  if (text.empty()) return 0;
  return Canvas::measureText(text, font).width;
}

double TextLayout::lineHeight(const Font& font) { return Canvas::measureText("", font).height(); }

double TextLayout::ascent(const Font& font) { return Canvas::measureText("", font).ascent; }

std::vector<std::string> TextLayout::wrap(std::string_view text, const Font& font, double maxWidth, int maxLines) {
  std::vector<std::string> lines;
  const double limit = std::isfinite(maxWidth) && maxWidth > 0 ? maxWidth : 1;
  std::size_t start = 0;
  for (;;) {
    const std::size_t newline = text.find('\n', start);
    std::string_view paragraph =
        text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    // The CR of a CRLF pair belongs to the line break.
    if (paragraph.ends_with('\r')) paragraph.remove_suffix(1);
    for (auto& line : wrapParagraph(paragraph, font, limit)) lines.push_back(std::move(line));
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  if (maxLines > 0 && static_cast<int>(lines.size()) > maxLines) {
    lines.resize(static_cast<std::size_t>(maxLines));
    lines.back() = truncateTail(lines.back() + std::string(kEllipsis), font, limit);
  }
  return lines;
}

std::string TextLayout::truncateTail(std::string_view text, const Font& font, double maxWidth) {
  if (width(text, font) <= maxWidth) return std::string(text);
  const std::string valid = TextShaping::validUtf8(text);
  const auto cuts = cutPoints(valid);
  const auto candidate = [&](std::size_t kept) {
    std::string cut(withoutTrailingSpaces(std::string_view(valid).substr(0, cuts[kept])));
    return cut + std::string(kEllipsis);
  };
  // Keep as many characters as fit with the ellipsis after them.
  return candidate(largestFitting(cuts.size() - 2, [&](std::size_t kept) { return width(candidate(kept), font) <= maxWidth; }));
}

std::string TextLayout::truncateMiddle(std::string_view text, const Font& font, double maxWidth) {
  if (width(text, font) <= maxWidth) return std::string(text);
  const std::string valid = TextShaping::validUtf8(text);
  const auto cuts = cutPoints(valid);
  const std::size_t count = cuts.size() - 1;
  // The first half (one more when odd) of `kept` characters, the ellipsis, then the rest.
  const auto candidate = [&](std::size_t kept) {
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    return valid.substr(0, cuts[head]) + std::string(kEllipsis) + valid.substr(cuts[count - tail]);
  };
  return candidate(largestFitting(count - 1, [&](std::size_t kept) { return width(candidate(kept), font) <= maxWidth; }));
}

}  // namespace platform
