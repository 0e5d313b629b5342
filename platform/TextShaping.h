#pragma once

#include "platform/Canvas.h"
#include "platform/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

typedef struct _PangoLayout PangoLayout;

namespace platform {

// Text laid out by Pango over cairo with the fixed fallback list of families and a font
// configuration that sees only those families: shaping, fallback and widths come out the same
// whatever else is installed. Every thread shapes with one font map, so a font loaded on one
// thread is ready on all of them.
namespace TextShaping {

// Held while anything of Pango's is used: its font map, fonts and layouts are not thread-safe,
// and all of them belong to the one map. The functions here take it themselves; a caller
// holds it too while it reads or draws a layout they made. It may be taken again on the
// thread that holds it.
class [[nodiscard]] Guard {
 public:
  Guard();
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

struct LayoutRelease {
  void operator()(PangoLayout* layout) const;
};
using Layout = std::unique_ptr<PangoLayout, LayoutRelease>;

// Pango refuses broken UTF-8, so broken bytes (and NULs) become U+FFFD.
std::string validUtf8(std::string_view text);

// `valid` on one line, newlines included.
Layout makeLine(std::string_view valid, const Font& font);
// `valid` broken into lines no wider than `maxWidth` points: between words, and inside a word
// only when the word alone is too wide.
Layout makeWrapped(std::string_view valid, const Font& font, double maxWidth);

// One stretch of a paragraph's text, bytes [begin, end) of it, in one font; with `object`, the
// stretch is one U+FFFC standing for a box of that size that sits on the baseline.
struct StyledRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  Font font;
  std::optional<Size> object;
};
// `valid` laid out as one paragraph with a font per range, broken into lines no wider than
// `maxWidth` points as `makeWrapped` breaks them; not broken at all when `maxWidth` is not
// a positive finite number.
Layout makeParagraph(std::string_view valid, const std::vector<StyledRange>& ranges, double maxWidth);

// The advance of a laid-out text, in points.
double width(PangoLayout* layout);
// The ascent and descent of the font's first family; width 0.
TextMetrics fontMetrics(const Font& font);

// Loads each font and shapes `sample` in it, together with the fallback fonts its characters
// need, so that later first uses of these fonts on any thread find them ready. The map is held
// for one font at a time, so other threads wait at most that long. Any thread; meant for a
// worker at launch.
void warmUp(const std::vector<Font>& fonts, std::string_view sample);

// How many characters of `text` no font of the fallback list can draw.
int missingGlyphCount(std::string_view text, const Font& font);
// The family that draws the characters of `text` starting at byte `index` (empty past the end).
std::string familyAt(std::string_view text, const Font& font, std::size_t index);

}  // namespace TextShaping
}  // namespace platform
