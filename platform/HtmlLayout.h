#pragma once

#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GumboInternalNode;

namespace platform {

struct HtmlTextStyle {
  double size = 14;  // points; a page's px are taken as points
  bool bold = false;
  bool italic = false;
  bool monospace = false;  // drawn in a fixed-pitch font
  bool underline = false;
  Color color;
  std::optional<Color> background;  // an inline element's own background
  int link = -1;                    // index of the page link the text belongs to; -1 for none
  friend bool operator==(const HtmlTextStyle&, const HtmlTextStyle&) = default;
};

// A piece of one line of text, positioned on the page (top-left, y down).
struct HtmlTextRun {
  std::string text;
  Point baseline;  // the left end of the baseline
  double width = 0;
  double ascent = 0;
  double descent = 0;
  HtmlTextStyle style;
  Rect frame() const { return Rect::make(baseline.x, baseline.y - ascent, width, ascent + descent); }
};

enum class HtmlBoxKind {
  background,        // an element's background colour
  image,             // a picture shown in place
  imagePlaceholder,  // a picture that is not shown: blocked, or not loaded, with its alternative text
  rule,              // a horizontal rule
  quoteBar,          // the bar beside a block quote
  border,            // a table cell's border, stroked
};

struct HtmlBox {
  HtmlBoxKind kind = HtmlBoxKind::background;
  Rect frame;
  Color color;
  ImageRef image;     // for images
  std::string label;  // a placeholder's alternative text
  bool blocked = false;  // a placeholder for a load the page's content rules stopped
};

enum class HtmlImageState { shown, blocked, unavailable };

struct HtmlImage {
  HtmlImageState state = HtmlImageState::unavailable;
  ImageRef picture;  // when shown
};

struct HtmlLayoutOptions {
  double width = 0;      // of the page, in points
  bool dark = false;     // the appearance asks for the dark colour scheme
  Color canvas = Color::white();        // the page colour where nothing else is set
  Color text = Color::black();          // the text colour where nothing else is set
  Color secondary = Color::rgb(128, 128, 128);  // rules, quote bars and placeholders
  // What an image source shows; none means every image is unavailable.
  std::function<HtmlImage(std::string_view source)> image;
  // The page's index of a link element; none counts the links in the order they are laid out.
  std::function<int(const GumboInternalNode& anchor)> linkIndex;
};

struct HtmlPageLayout {
  Color background;
  std::vector<HtmlBox> boxes;  // painted in order, under the text
  std::vector<HtmlTextRun> runs;
  double height = 0;
  // Some of the page was left out: it nested too deep or held too much. Its last paragraph
  // then says so, in `HtmlLayout::kLeftOutNote`.
  bool cut = false;

  // The run under a point of the page, if any.
  const HtmlTextRun* runAt(Point point) const;
};

// Lays a parsed page out for a width: blocks and lines, headings, emphasis, links, lists
// with their markers, quotes, preformatted text, tables as aligned columns, pictures and
// placeholders, with the colours the page's style sheets and attributes give. Pure: it
// reads the tree and measures text, and touches nothing else.
namespace HtmlLayout {

// Elements nested deeper than this are left out: hostile pages nest without end, and mail
// nests tables a dozen deep at most.
constexpr int kMaxDepth = 96;
// At most this many nodes are laid out, so a huge page still lays out in bounded time.
constexpr std::size_t kMaxNodes = 40000;
// At most this much text is laid out: twice the longest paragraph a reader shows whole (a
// megabyte), and more than anyone reads long before.
constexpr std::size_t kMaxTextBytes = 2 * 1024 * 1024;
// Columns past this many in one table are left out.
constexpr std::size_t kMaxColumns = 64;
// What the end of a page that was not laid out whole says.
constexpr std::string_view kLeftOutNote = "Part of this message was left out: it is too long or too complex to show here.";

HtmlPageLayout layOut(const GumboInternalNode& document, const HtmlLayoutOptions& options);

// The font a run of text is measured and drawn in.
Font fontOf(const HtmlTextStyle& style);

}  // namespace HtmlLayout

}  // namespace platform
