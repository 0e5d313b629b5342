#include "platform/TextLayout.h"

#include "platform/TextShaping.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <pango/pango.h>
#include <unordered_map>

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

void appendNumber(std::string& key, double value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  key.append(bytes, sizeof bytes);
}

void appendFont(std::string& key, const Font& font) {
  for (const double part : {font.size, font.kern, static_cast<double>(font.weight), font.italic ? 1.0 : 0.0,
                            font.monospace ? 1.0 : 0.0}) {
    appendNumber(key, part);
  }
}

// A paragraph without line breaks, broken by Pango: between words, and inside a word only when
// the word alone is too wide. Spaces where a line was broken are dropped.
std::vector<std::string> breakParagraph(std::string_view paragraph, const Font& font, double maxWidth) {
  const std::string valid = TextShaping::validUtf8(paragraph);
  const TextShaping::Guard guard;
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

// Paragraphs broken once per thread (a hit takes no lock): a stack asks a wrapping label its
// size several times over at the same width, and each break shapes the whole paragraph anew.
class WrapCache {
 public:
  static WrapCache& current() {
    thread_local WrapCache cache;
    return cache;
  }

  std::vector<std::string> lines(std::string_view paragraph, const Font& font, double maxWidth) {
    std::string key;
    appendNumber(key, maxWidth);
    appendFont(key, font);
    key += paragraph;
    if (const auto found = lines_.find(key); found != lines_.end()) return found->second;
    std::vector<std::string> made = breakParagraph(paragraph, font, maxWidth);
    if (lines_.size() >= kCap) lines_.clear();
    lines_.emplace(std::move(key), made);
    return made;
  }

 private:
  static constexpr std::size_t kCap = 512;

  std::unordered_map<std::string, std::vector<std::string>> lines_;
};

std::vector<std::string> wrapParagraph(std::string_view paragraph, const Font& font, double maxWidth) {
  if (TextLayout::width(paragraph, font) <= maxWidth) return {std::string(withoutTrailingSpaces(paragraph))};
  return WrapCache::current().lines(paragraph, font, maxWidth);
}

constexpr std::string_view kObjectCharacter = "\xEF\xBF\xBC";  // U+FFFC

// A paragraph laid out once per thread (a hit takes no lock): a page lays the same paragraphs out again whenever it
// is drawn at a new width or asked for its intrinsic widths, and Pango layouts cost.
class ParagraphCache {
 public:
  static ParagraphCache& current() {
    thread_local ParagraphCache cache;
    return cache;
  }

  std::vector<ParagraphLine> lines(const std::vector<TextSpan>& spans, double maxWidth) {
    std::string key = keyOf(spans, maxWidth);
    if (const auto found = lines_.find(key); found != lines_.end()) return found->second;
    std::vector<ParagraphLine> made = layOut(spans, maxWidth);
    if (lines_.size() >= kCap) lines_.clear();
    lines_.emplace(std::move(key), made);
    return made;
  }

 private:
  static constexpr std::size_t kCap = 512;

  static std::string keyOf(const std::vector<TextSpan>& spans, double maxWidth) {
    std::string key;
    appendNumber(key, std::isfinite(maxWidth) && maxWidth > 0 ? maxWidth : 0);
    for (const TextSpan& span : spans) {
      for (const double part : {static_cast<double>(span.text.size()), span.object ? span.object->width : -1.0,
                                span.object ? span.object->height : -1.0}) {
        appendNumber(key, part);
      }
      appendFont(key, span.font);
      key += span.text;
    }
    return key;
  }

  static std::vector<ParagraphLine> layOut(const std::vector<TextSpan>& spans, double maxWidth) {
    std::string text;
    std::vector<TextShaping::StyledRange> ranges;
    ranges.reserve(spans.size());
    for (const TextSpan& span : spans) {
      const std::size_t begin = text.size();
      text += span.object ? std::string(kObjectCharacter) : TextShaping::validUtf8(span.text);
      ranges.push_back({begin, text.size(), span.font, span.object});
    }
    const TextShaping::Guard guard;
    const TextShaping::Layout layout = TextShaping::makeParagraph(text, ranges, maxWidth);
    std::vector<ParagraphLine> lines;
    for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item; item = item->next) {
      auto* line = static_cast<PangoLayoutLine*>(item->data);
      const auto lineBegin = static_cast<std::size_t>(line->start_index);
      std::size_t lineEnd = lineBegin + static_cast<std::size_t>(line->length);
      while (lineEnd > lineBegin && (text[lineEnd - 1] == ' ' || text[lineEnd - 1] == '\n')) --lineEnd;
      ParagraphLine laid;
      for (std::size_t index = 0; index < ranges.size(); ++index) {
        const std::size_t begin = std::max(ranges[index].begin, lineBegin);
        const std::size_t end = std::min(ranges[index].end, lineEnd);
        if (end <= begin) continue;
        const auto lastCharacter = static_cast<int>(g_utf8_find_prev_char(text.data() + begin, text.data() + end) - text.data());
        int left = 0, right = 0;
        pango_layout_line_index_to_x(line, static_cast<int>(begin), FALSE, &left);
        pango_layout_line_index_to_x(line, lastCharacter, TRUE, &right);
        ParagraphPiece piece;
        piece.span = index;
        if (!ranges[index].object) piece.text = text.substr(begin, end - begin);
        piece.x = static_cast<double>(std::min(left, right)) / PANGO_SCALE;
        piece.width = static_cast<double>(std::abs(right - left)) / PANGO_SCALE;
        laid.width = std::max(laid.width, piece.x + piece.width);
        laid.pieces.push_back(std::move(piece));
      }
      lines.push_back(std::move(laid));
    }
    return lines;
  }

  std::unordered_map<std::string, std::vector<ParagraphLine>> lines_;
};

}  // namespace

std::vector<ParagraphLine> TextLayout::layOutParagraph(const std::vector<TextSpan>& spans, double maxWidth) {
  return ParagraphCache::current().lines(spans, maxWidth);
}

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
  // Only an empty text reaches here with no character (a width below zero): nothing to cut.
  if (count == 0) return std::string();
  // The first half (one more when odd) of `kept` characters, the ellipsis, then the rest.
  const auto candidate = [&](std::size_t kept) {
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    return valid.substr(0, cuts[head]) + std::string(kEllipsis) + valid.substr(cuts[count - tail]);
  };
  return candidate(largestFitting(count - 1, [&](std::size_t kept) { return width(candidate(kept), font) <= maxWidth; }));
}

}  // namespace platform
