#include "platform/TextLayout.h"

#include <cmath>
#include <cstdint>
#include <unicode/utf8.h>

namespace platform {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Byte offsets where each code point starts, plus the end.
std::vector<std::size_t> codePointStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  std::int32_t i = 0;
  while (i < length) {
    starts.push_back(static_cast<std::size_t>(i));
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
  }
  starts.push_back(static_cast<std::size_t>(length));
  return starts;
}

// The longest prefix (whole code points, at least one) that fits `maxWidth`.
std::size_t fittingPrefix(std::string_view text, const Font& font, double maxWidth) {
  const auto starts = codePointStarts(text);
  std::size_t best = starts.size() > 1 ? starts[1] : text.size();
  for (std::size_t k = 2; k < starts.size(); ++k) {
    if (TextLayout::width(text.substr(0, starts[k]), font) > maxWidth) break;
    best = starts[k];
  }
  return best;
}

// What the word loop below makes of a paragraph that fits on one line: the words joined as
// they were, without the spaces before the first word and the one after the last.
std::string_view oneLineOf(std::string_view paragraph) {
  while (!paragraph.empty() && paragraph.front() == ' ') paragraph.remove_prefix(1);
  if (!paragraph.empty() && paragraph.back() == ' ') paragraph.remove_suffix(1);
  return paragraph;
}

std::vector<std::string> wrapParagraph(std::string_view paragraph, const Font& font, double maxWidth) {
  // Measuring a line word by word costs a measure per word; when the whole paragraph fits (as
  // it does for a label's natural size), every shorter line fits too. Widths only grow with
  // the text unless characters are drawn closer than they are wide.
  const bool widthsGrow = !(font.kern < 0);
  if (widthsGrow && TextLayout::width(paragraph, font) <= maxWidth) return {std::string(oneLineOf(paragraph))};
  std::vector<std::string> lines;
  std::string current;
  std::size_t i = 0;
  while (i < paragraph.size()) {
    const std::size_t space = paragraph.find(' ', i);
    const std::size_t end = space == std::string_view::npos ? paragraph.size() : space;
    std::string_view word = paragraph.substr(i, end - i);
    i = end == paragraph.size() ? end : end + 1;
    const std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
    if (TextLayout::width(candidate, font) <= maxWidth) {
      current = candidate;
      continue;
    }
    if (!current.empty()) lines.push_back(current);
    current.clear();
    // A word wider than the line is broken where it must be.
    while (!word.empty() && TextLayout::width(word, font) > maxWidth) {
      const std::size_t cut = fittingPrefix(word, font, maxWidth);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    current = std::string(word);
  }
  lines.push_back(current);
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
  const auto starts = codePointStarts(text);
  // Drop code points from the end until the rest and the ellipsis fit.
  for (std::size_t k = starts.size() - 1; k-- > 0;) {
    std::string candidate(text.substr(0, starts[k]));
    while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
    candidate += kEllipsis;
    if (width(candidate, font) <= maxWidth || k == 0) return candidate;
  }
  return std::string(kEllipsis);
}

std::string TextLayout::truncateMiddle(std::string_view text, const Font& font, double maxWidth) {
  if (width(text, font) <= maxWidth) return std::string(text);
  const auto starts = codePointStarts(text);
  const std::size_t count = starts.size() - 1;
  // Drop code points from the middle, one more each time, until the ends and the ellipsis fit.
  for (std::size_t kept = count; kept-- > 0;) {
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    std::string candidate(text.substr(0, starts[head]));
    candidate += kEllipsis;
    candidate += text.substr(starts[count - tail]);
    if (width(candidate, font) <= maxWidth || kept == 0) return candidate;
  }
  return std::string(kEllipsis);
}

}  // namespace platform
