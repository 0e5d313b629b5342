#pragma once

#include "platform/Canvas.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One stretch of a paragraph in one font; with `object`, a box of that size that stands in the
// line on the baseline instead of text (a picture in a page).
struct TextSpan {
  std::string text;
  Font font;
  std::optional<Size> object;
};

// The part of one span that lies on one line, `x` points from the line's start.
struct ParagraphPiece {
  std::size_t span = 0;
  std::string text;  // empty for an object
  double x = 0;
  double width = 0;
};

struct ParagraphLine {
  std::vector<ParagraphPiece> pieces;
  double width = 0;  // to the end of the last piece
};

// The system font sizes and the text measuring every control uses. All measures come from
// the one fixed list of families, so they are the same on every machine.
namespace TextLayout {
constexpr double kSystemFontSize = 13;
constexpr double kSmallSystemFontSize = 11;
constexpr double kMenuFontSize = 14;

inline Font systemFont(double size = kSystemFontSize, FontWeight weight = FontWeight::regular) {
  return Font{size, weight};
}
inline Font boldSystemFont(double size = kSystemFontSize) { return Font{size, FontWeight::bold}; }
inline Font menuFont(double size = kMenuFontSize) { return Font{size, FontWeight::regular}; }

double width(std::string_view text, const Font& font);
// The height of one line of text: the font's ascent plus descent.
double lineHeight(const Font& font);
double ascent(const Font& font);

// Breaks text into lines no wider than `maxWidth`: at explicit line breaks, then between
// words, and inside a word only when the word alone is too wide. Spaces at the end of a line
// are dropped. `maxLines` 0 is unlimited;
// with a limit the last kept line ends in an ellipsis when text was left over.
std::vector<std::string> wrap(std::string_view text, const Font& font, double maxWidth, int maxLines = 0);
// The text cut at the end with "…" so that it fits `maxWidth`; unchanged when it fits. Cuts
// never split a character as drawn (a letter and its marks, an emoji sequence).
std::string truncateTail(std::string_view text, const Font& font, double maxWidth);
// The same with the ellipsis in the middle, keeping both ends.
std::string truncateMiddle(std::string_view text, const Font& font, double maxWidth);

// The spans laid out as one paragraph, shaped across their borders, and broken as `wrap` breaks
// text: into lines no wider than `maxWidth`, between words wherever the words' fonts change, and
// inside a word only when the word alone is too wide. Spaces where a line was broken are
// dropped. Not broken when `maxWidth` is not a positive finite number. Broken UTF-8 shows U+FFFD.
// Its cost grows with the text's length: a megabyte takes a second or two, so a page of that
// much is laid out off the main thread. Any thread.
std::vector<ParagraphLine> layOutParagraph(const std::vector<TextSpan>& spans, double maxWidth);
}  // namespace TextLayout

}  // namespace platform
