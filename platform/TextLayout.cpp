#include "platform/TextLayout.h"

#include "platform/TextShaping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <pango/pango.h>
#include <unordered_map>

namespace platform {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Pango's attributes of each character of valid UTF-8 (where a cursor may stand, where a line
// may break), one more than the text has characters.
std::vector<PangoLogAttr> logAttributes(std::string_view valid, glong& characters) {
  const auto length = static_cast<int>(std::min<std::size_t>(valid.size(), INT32_MAX));
  characters = g_utf8_strlen(valid.data(), length);
  std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
  pango_get_log_attrs(valid.data(), length, -1, pango_language_from_string("en"), attributes.data(),
                      static_cast<int>(attributes.size()));
  return attributes;
}

// Byte offsets where a cut may fall without splitting a character as drawn (a letter with its
// marks, an emoji sequence), from the start to the end.
std::vector<std::size_t> cutPoints(const std::string& valid) {
  std::vector<std::size_t> cuts;
  glong characters = 0;
  const std::vector<PangoLogAttr> attributes = logAttributes(valid, characters);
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

// Pango's breaking inside a word costs the square of the word's length (a 20 KB word takes
// seconds), so a word longer than this that is too wide for a line is broken here instead, in
// one pass over its characters.
constexpr std::size_t kLongWordBytes = 256;
// How much of a long word is shaped at once to measure its characters.
constexpr std::size_t kShapeChunkBytes = 1024;
// A paragraph longer than this is broken without first being measured whole on one line.
constexpr std::size_t kMeasureWholeBytes = 4096;
// Longer text is handed to Pango a window at a time: Pango measures a line in 32-bit units of
// 1/1024 point (about 2.1 million points at most, so a 330,000-character line measures 0), and
// its breaking of one layout costs more than its length. Windows end where a line may break,
// and the last line of each is laid out again at the start of the next, so the lines come out
// as one layout of the whole would give them.
constexpr std::size_t kWindowBytes = 2048;

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The first character boundary at or after `at`.
std::size_t characterBoundary(std::string_view text, std::size_t at) {
  while (at < text.size() && isContinuationByte(text[at])) ++at;
  return std::min(at, text.size());
}

// Where a chunk of a long word may end near `at` without splitting a character as drawn:
// before an ASCII character (none of which joins the one before it) when one is close, else
// at the next character boundary.
std::size_t chunkEnd(std::string_view word, std::size_t at) {
  if (at >= word.size()) return word.size();
  constexpr std::size_t kLookAhead = 64;
  for (std::size_t i = at; i < word.size() && i < at + kLookAhead; ++i) {
    if (static_cast<unsigned char>(word[i]) < 0x80) return i;
  }
  return characterBoundary(word, at);
}

// The shortest of growing prefixes of `text` that is wider than `maxWidth` on one line, or the
// whole text: a long text too wide for a line costs about as much as the part that fills it.
std::string_view widePrefix(std::string_view text, const Font& font, double maxWidth) {
  for (std::size_t length = 512;; length *= 8) {
    if (length >= text.size()) return text;
    const std::string_view head = text.substr(0, characterBoundary(text, length));
    if (TextLayout::width(head, font) > maxWidth) return head;
  }
}

// The same from the end: the shortest of growing suffixes wider than `maxWidth`, or the whole.
std::string_view wideSuffix(std::string_view text, const Font& font, double maxWidth) {
  for (std::size_t length = 512;; length *= 8) {
    if (length >= text.size()) return text;
    const std::string_view tail = text.substr(characterBoundary(text, text.size() - length));
    if (TextLayout::width(tail, font) > maxWidth) return tail;
  }
}

// Whether `text` drawn on one line is wider than `maxWidth`.
bool widerThan(std::string_view text, const Font& font, double maxWidth) {
  // A prefix as long as the text was not measured.
  return widePrefix(text, font, maxWidth).size() < text.size() || TextLayout::width(text, font) > maxWidth;
}

struct Cluster {
  std::size_t begin = 0;
  double width = 0;
};

// The clusters of text[begin, end) drawn on one line, in text order, with their advances;
// `makeLine(from, to)` lays text[from, to) out on one line. Shaped a chunk at a time.
template <typename MakeLine>
std::vector<Cluster> clustersOf(std::string_view text, std::size_t begin, std::size_t end, MakeLine&& makeLine) {
  std::vector<Cluster> clusters;
  const std::string_view word = text.substr(0, end);
  for (std::size_t from = begin; from < end;) {
    const std::size_t to = std::max(chunkEnd(word, from + kShapeChunkBytes), characterBoundary(word, from + 1));
    // Held a chunk at a time, so a long word on a worker keeps other threads' text waiting little.
    const TextShaping::Guard guard;
    const TextShaping::Layout layout = makeLine(from, to);
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    const std::size_t first = clusters.size();
    do {
      const int index = pango_layout_iter_get_index(iter);
      if (index < 0 || static_cast<std::size_t>(index) >= to - from) continue;
      PangoRectangle logical{};
      pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
      clusters.push_back(Cluster{from + static_cast<std::size_t>(index), static_cast<double>(logical.width) / PANGO_SCALE});
    } while (pango_layout_iter_next_cluster(iter));
    pango_layout_iter_free(iter);
    // Right-to-left runs come in the order they are drawn.
    std::sort(clusters.begin() + static_cast<std::ptrdiff_t>(first), clusters.end(),
              [](const Cluster& a, const Cluster& b) { return a.begin < b.begin; });
    from = to;
  }
  return clusters;
}

double widthOf(const std::vector<Cluster>& clusters) {
  double sum = 0;
  for (const Cluster& cluster : clusters) sum += cluster.width;
  return sum;
}

// Where the pieces of a word too wide for a line start, the word broken between its clusters
// into pieces no wider than `maxWidth` (each holds at least one cluster), in one pass.
std::vector<std::size_t> pieceStarts(const std::vector<Cluster>& clusters, std::size_t begin, double maxWidth) {
  std::vector<std::size_t> starts{begin};
  double width = 0;
  for (const Cluster& cluster : clusters) {
    if (cluster.begin > starts.back() && width + cluster.width > maxWidth) {
      starts.push_back(cluster.begin);
      width = 0;
    }
    width += cluster.width;
  }
  return starts;
}

bool isWindowBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isAsciiAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where a window of text[from, to) that starts a line should end, near `from + window`: `to`
// when the rest is no longer; else just after a blank before a letter or digit (a line may
// always break there); else at the last break Pango finds shortly before; else between
// characters, for a run without breaks that fits on a line.
std::size_t windowEnd(std::string_view text, std::size_t from, std::size_t to, std::size_t window) {
  if (to - from <= window) return to;
  const std::size_t target = from + window;
  for (std::size_t i = target; i > from + window / 2; --i) {
    if (isWindowBlank(text[i - 1]) && isAsciiAlphanumeric(text[i])) return i;
  }
  constexpr std::size_t kSlice = 512;
  constexpr glong kContext = 8;  // characters at the slice's start whose breaks may need what came before
  const std::size_t sliceBegin = characterBoundary(text, target - kSlice);
  const std::size_t sliceEnd = characterBoundary(text, target);
  const std::string_view slice = text.substr(sliceBegin, sliceEnd - sliceBegin);
  glong characters = 0;
  const std::vector<PangoLogAttr> attributes = logAttributes(slice, characters);
  std::size_t found = 0;
  const char* at = slice.data();
  for (glong i = 0; i < characters; ++i) {
    if (i >= kContext && attributes[static_cast<std::size_t>(i)].is_line_break) {
      found = static_cast<std::size_t>(at - slice.data());
    }
    at = g_utf8_next_char(at);
  }
  if (found > 0) return sliceBegin + found;
  return std::min(to, std::max(chunkEnd(text.substr(0, to), target), characterBoundary(text, from + 1)));
}

// Lays text[from, to) (which starts a line) out window by window, `make(begin, end)` giving a
// broken layout of text[begin, end), and hands every line with its window's start to `take`.
template <typename Make, typename Take>
void breakInWindows(std::string_view text, std::size_t from, std::size_t to, Make&& make, Take&& take) {
  std::size_t window = kWindowBytes;
  while (from < to) {
    const std::size_t end = windowEnd(text, from, to, window);
    const TextShaping::Guard guard;
    const TextShaping::Layout layout = make(from, end);
    GSList* first = pango_layout_get_lines_readonly(layout.get());
    GSList* last = g_slist_last(first);
    if (end < to && first == last) {
      // The window holds less than a line.
      window *= 2;
      continue;
    }
    for (GSList* item = first; item && (end == to || item != last); item = item->next) {
      take(from, layout.get(), static_cast<PangoLayoutLine*>(item->data));
    }
    if (end == to) return;
    from += static_cast<std::size_t>(static_cast<const PangoLayoutLine*>(last->data)->start_index);
    window = kWindowBytes;
  }
}

// Text with no word too wide for a line, broken by Pango between words. Spaces where a line
// was broken are dropped.
void breakBetweenWords(std::string_view valid, std::size_t from, std::size_t to, const Font& font, double maxWidth,
                       std::vector<std::string>& lines) {
  breakInWindows(
      valid, from, to,
      [&](std::size_t begin, std::size_t end) { return TextShaping::makeWrapped(valid.substr(begin, end - begin), font, maxWidth); },
      [&](std::size_t begin, PangoLayout*, const PangoLayoutLine* laid) {
        const std::string_view text =
            valid.substr(begin + static_cast<std::size_t>(laid->start_index), static_cast<std::size_t>(laid->length));
        lines.emplace_back(withoutTrailingSpaces(text));
      });
}

// The stretches of `text` between which a line may break (as Pango finds them), as byte ranges.
std::vector<std::pair<std::size_t, std::size_t>> unbreakableRuns(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  glong characters = 0;
  const std::vector<PangoLogAttr> attributes = logAttributes(text, characters);
  const char* at = text.data();
  std::size_t start = 0;
  for (glong i = 1; i <= characters; ++i) {
    at = g_utf8_next_char(at);
    if (i == characters || attributes[static_cast<std::size_t>(i)].is_line_break) {
      const auto end = static_cast<std::size_t>(at - text.data());
      runs.emplace_back(start, end);
      start = end;
    }
  }
  return runs;
}

// Calls `found(begin, end)` for each word of `text` longer than `kLongWordBytes` (a stretch
// Pango would not break between words), in order, in one pass.
template <typename Found>
void forEachLongWord(std::string_view text, Found&& found) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  for (std::size_t at = 0; at < text.size();) {
    if (isBlank(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !isBlank(text[end])) ++end;
    if (end - at > kLongWordBytes) {
      for (const auto& [runBegin, runEnd] : unbreakableRuns(text.substr(at, end - at))) {
        if (runEnd - runBegin > kLongWordBytes) found(at + runBegin, at + runEnd);
      }
    }
    at = end;
  }
}

// A paragraph without line breaks, broken between words, and inside a word only when the word
// alone is too wide, as Pango's word-and-character wrapping breaks it: such a word starts a new
// line, and the text after it goes on from its last piece. Spaces where a line was broken are
// dropped.
std::vector<std::string> breakParagraph(std::string_view paragraph, const Font& font, double maxWidth) {
  const std::string valid = TextShaping::validUtf8(paragraph);
  const std::string_view text = valid;
  std::vector<std::string> lines;
  std::size_t from = 0;  // where the text not yet broken starts: the last piece of a long word, or a line
  forEachLongWord(text, [&](std::size_t begin, std::size_t end) {
    const std::string_view word = text.substr(begin, end - begin);
    if (!widerThan(word, font, maxWidth)) return;
    breakBetweenWords(text, from, begin, font, maxWidth, lines);
    const std::vector<Cluster> clusters = clustersOf(text, begin, end, [&](std::size_t b, std::size_t e) {
      return TextShaping::makeLine(text.substr(b, e - b), font);
    });
    const std::vector<std::size_t> starts = pieceStarts(clusters, begin, maxWidth);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) lines.emplace_back(text.substr(starts[i], starts[i + 1] - starts[i]));
    from = starts.back();
  });
  breakBetweenWords(text, from, text.size(), font, maxWidth, lines);
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// Paragraphs longer than this are not kept once broken: a reader keeps the lines of its long
// text itself, and a worker's caches would otherwise hold megabytes for the program's life.
constexpr std::size_t kMaxCachedBytes = 64 * 1024;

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
    if (paragraph.size() > kMaxCachedBytes) return made;
    if (lines_.size() >= kCap) lines_.clear();
    lines_.emplace(std::move(key), made);
    return made;
  }

 private:
  static constexpr std::size_t kCap = 512;

  std::unordered_map<std::string, std::vector<std::string>> lines_;
};

std::vector<std::string> wrapParagraph(std::string_view paragraph, const Font& font, double maxWidth) {
  if (paragraph.size() <= kMeasureWholeBytes && TextLayout::width(paragraph, font) <= maxWidth) {
    return {std::string(withoutTrailingSpaces(paragraph))};
  }
  return WrapCache::current().lines(paragraph, font, maxWidth);
}

constexpr std::string_view kObjectCharacter = "\xEF\xBF\xBC";  // U+FFFC

// A paragraph's text with a font (or a box) per range, laid out in bounded stretches.
struct Paragraph {
  std::string text;
  std::vector<TextShaping::StyledRange> ranges;  // in order, end to end

  // The ranges over text[begin, end), cut to it and counted from `begin`, with the index of each.
  struct Stretch {
    std::vector<TextShaping::StyledRange> ranges;
    std::vector<std::size_t> spans;
  };
  Stretch stretch(std::size_t begin, std::size_t end) const {
    Stretch out;
    auto at = std::ranges::upper_bound(ranges, begin, {}, &TextShaping::StyledRange::end);
    for (; at != ranges.end() && at->begin < end; ++at) {
      TextShaping::StyledRange cut = *at;
      cut.begin = std::max(cut.begin, begin) - begin;
      cut.end = std::min(cut.end, end) - begin;
      out.ranges.push_back(cut);
      out.spans.push_back(static_cast<std::size_t>(at - ranges.begin()));
    }
    return out;
  }

  TextShaping::Layout layOut(std::size_t begin, std::size_t end, const Stretch& stretch, double maxWidth) const {
    return TextShaping::makeParagraph(std::string_view(text).substr(begin, end - begin), stretch.ranges, maxWidth);
  }

  // One laid line of text[begin, ...) as pieces per span, and its whole advance.
  ParagraphLine read(std::size_t begin, const Stretch& stretch, PangoLayoutLine* line, double* advance = nullptr) const {
    const std::string_view local = std::string_view(text).substr(begin);
    const auto lineBegin = static_cast<std::size_t>(line->start_index);
    std::size_t lineEnd = lineBegin + static_cast<std::size_t>(line->length);
    while (lineEnd > lineBegin && (local[lineEnd - 1] == ' ' || local[lineEnd - 1] == '\n')) --lineEnd;
    ParagraphLine laid;
    for (std::size_t index = 0; index < stretch.ranges.size(); ++index) {
      const TextShaping::StyledRange& range = stretch.ranges[index];
      const std::size_t pieceBegin = std::max(range.begin, lineBegin);
      const std::size_t pieceEnd = std::min(range.end, lineEnd);
      if (pieceEnd <= pieceBegin) continue;
      const auto lastCharacter =
          static_cast<int>(g_utf8_find_prev_char(local.data() + pieceBegin, local.data() + pieceEnd) - local.data());
      int left = 0, right = 0;
      pango_layout_line_index_to_x(line, static_cast<int>(pieceBegin), FALSE, &left);
      pango_layout_line_index_to_x(line, lastCharacter, TRUE, &right);
      ParagraphPiece piece;
      piece.span = stretch.spans[index];
      if (!range.object) piece.text = local.substr(pieceBegin, pieceEnd - pieceBegin);
      piece.x = static_cast<double>(std::min(left, right)) / PANGO_SCALE;
      piece.width = static_cast<double>(std::abs(right - left)) / PANGO_SCALE;
      laid.width = std::max(laid.width, piece.x + piece.width);
      laid.pieces.push_back(std::move(piece));
    }
    if (advance) {
      PangoRectangle logical{};
      pango_layout_line_get_extents(line, nullptr, &logical);
      *advance = static_cast<double>(logical.width) / PANGO_SCALE;
    }
    return laid;
  }

  // text[from, to) broken between words by Pango, a window at a time.
  void breakBetweenWords(std::size_t from, std::size_t to, double maxWidth, std::vector<ParagraphLine>& lines) const {
    Stretch current;
    breakInWindows(
        text, from, to,
        [&](std::size_t begin, std::size_t end) {
          current = stretch(begin, end);
          return layOut(begin, end, current, maxWidth);
        },
        [&](std::size_t begin, PangoLayout*, PangoLayoutLine* line) { lines.push_back(read(begin, current, line)); });
  }

  // Text[begin, end) alone on one line.
  ParagraphLine lineOf(std::size_t begin, std::size_t end) const {
    const Stretch cut = stretch(begin, end);
    const TextShaping::Guard guard;
    const TextShaping::Layout layout = layOut(begin, end, cut, 0);
    return read(begin, cut, pango_layout_get_line_readonly(layout.get(), 0));
  }

  // Broken into lines no wider than `maxWidth`: between words by Pango, and each word too wide
  // for a line in one pass between its clusters, starting a line, the text after it going on
  // from its last piece.
  void breakLines(double maxWidth, std::vector<ParagraphLine>& lines) const {
    std::size_t from = 0;
    forEachLongWord(text, [&](std::size_t begin, std::size_t end) {
      const std::vector<Cluster> clusters = clustersOf(text, begin, end, [&](std::size_t b, std::size_t e) {
        return layOut(b, e, stretch(b, e), 0);
      });
      if (widthOf(clusters) <= maxWidth) return;
      breakBetweenWords(from, begin, maxWidth, lines);
      const std::vector<std::size_t> starts = pieceStarts(clusters, begin, maxWidth);
      for (std::size_t i = 0; i + 1 < starts.size(); ++i) lines.push_back(lineOf(starts[i], starts[i + 1]));
      from = starts.back();
    });
    breakBetweenWords(from, text.size(), maxWidth, lines);
  }

  // Not broken: each window's first line goes on from the end of the line before.
  void oneLine(std::vector<ParagraphLine>& lines) const {
    std::size_t window = kWindowBytes;
    double advance = 0;  // of the line so far
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = windowEnd(text, from, text.size(), window);
      const Stretch cut = stretch(from, end);
      const TextShaping::Guard guard;
      const TextShaping::Layout layout = layOut(from, end, cut, 0);
      bool first = true;
      for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item; item = item->next) {
        double own = 0;
        ParagraphLine line = read(from, cut, static_cast<PangoLayoutLine*>(item->data), &own);
        if (first && !lines.empty()) {
          ParagraphLine& last = lines.back();
          for (ParagraphPiece& piece : line.pieces) {
            piece.x += advance;
            last.width = std::max(last.width, piece.x + piece.width);
            last.pieces.push_back(std::move(piece));
          }
          advance += own;
        } else {
          lines.push_back(std::move(line));
          advance = own;
        }
        first = false;
      }
      from = end;
    }
  }
};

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
    if (key.size() > kMaxCachedBytes) return made;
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
    Paragraph paragraph;
    paragraph.ranges.reserve(spans.size());
    for (const TextSpan& span : spans) {
      const std::size_t begin = paragraph.text.size();
      paragraph.text += span.object ? std::string(kObjectCharacter) : TextShaping::validUtf8(span.text);
      paragraph.ranges.push_back({begin, paragraph.text.size(), span.font, span.object});
    }
    std::vector<ParagraphLine> lines;
    if (std::isfinite(maxWidth) && maxWidth > 0) {
      paragraph.breakLines(maxWidth, lines);
    } else {
      paragraph.oneLine(lines);
    }
    if (lines.empty()) lines.emplace_back();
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
  // Up to this long, no text passes Pango's range (16,384 characters of the largest font).
  constexpr std::size_t kMeasureInOneBytes = 16 * 1024;
  if (text.size() <= kMeasureInOneBytes) return Canvas::measureText(text, font).width;
  // Measured whole, a longer text could pass Pango's range; its chunks are not kept.
  const std::string valid = TextShaping::validUtf8(text);
  const std::string_view all = valid;
  // Pango spaces characters apart but not after the last, and the measure counts it after each.
  const double kern = std::isfinite(font.kern) ? font.kern : 0;
  double sum = 0;
  for (std::size_t from = 0; from < all.size();) {
    const std::size_t to = std::max(chunkEnd(all, from + kMeasureInOneBytes / 2), characterBoundary(all, from + 1));
    const TextShaping::Guard guard;
    const TextShaping::Layout layout = TextShaping::makeLine(all.substr(from, to - from), font);
    sum += TextShaping::width(layout.get()) + kern;
    from = to;
  }
  return sum;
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
  // Only the start of a long text can show: it is cut first to a prefix wider than the room.
  if (text.size() > kMeasureWholeBytes) text = widePrefix(text, font, maxWidth);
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
  // Only the two ends of a long text can show: it is cut first to a prefix and a suffix each
  // wider than the room.
  std::string ends;
  if (text.size() > kMeasureWholeBytes) {
    const std::string_view head = widePrefix(text, font, maxWidth);
    const std::string_view tail = wideSuffix(text, font, maxWidth);
    if (head.size() + tail.size() < text.size()) {
      ends = std::string(head) + std::string(tail);
      text = ends;
    }
  }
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
