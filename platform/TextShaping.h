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

// Text laid out by Pango over cairo on this thread's own context, with the fixed fallback list
// of families and a font configuration that sees only those families: shaping, fallback and
// widths come out the same whatever else is installed.
namespace TextShaping {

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

// How many characters of `text` no font of the fallback list can draw.
int missingGlyphCount(std::string_view text, const Font& font);
// The family that draws the characters of `text` starting at byte `index` (empty past the end).
std::string familyAt(std::string_view text, const Font& font, std::size_t index);

}  // namespace TextShaping
}  // namespace platform
