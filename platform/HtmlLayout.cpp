#include "platform/HtmlLayout.h"

#include "platform/Canvas.h"
#include "platform/HtmlStyleSheet.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gumbo.h>
#include <unordered_map>
#include <utility>

namespace platform {
namespace {

// The indent of lists, quotes and definitions, as browsers give it.
constexpr double kIndent = 40;
// Between a list marker and its item's text.
constexpr double kMarkerGap = 6;
// The narrowest column of text a deeply indented block keeps.
constexpr double kMinContentWidth = 24;
// Font sizes outside this range are a page's trick (hidden preheaders) or a mistake.
constexpr double kMinFontSize = 1;
constexpr double kMaxFontSize = 96;
// Pictures taller than this are scaled down: a page cannot make the reader endless with one.
constexpr double kMaxImageHeight = 4000;
// A table cell's padding and spacing when the page names none, as browsers give them.
constexpr double kDefaultCellPadding = 1;
constexpr double kDefaultCellSpacing = 2;
// Words longer than this are not measured whole for a table's column widths: they are broken
// into lines anyway.
constexpr std::size_t kLongWord = 4096;

enum class Align { left, center, right };

// What descendants inherit.
struct Inherited {
  HtmlTextStyle text;
  Align align = Align::left;
  bool pre = false;
  Color linkColor;
  std::string listStyle;  // a list-style-type the page set, empty for the element's own
};

struct Edges {
  double top = 0, right = 0, bottom = 0, left = 0;
};

// What an element has of its own.
struct Own {
  bool hidden = false;
  std::optional<Color> background;
  Edges margin;
  Edges padding;
  bool autoLeft = false, autoRight = false;
  std::string width, height;  // as written, resolved against the room at hand
  std::string valign;
  std::string listStyle;
};

// A table cell's padding: its own when it names any side (the table's then applies to none),
// else the table's cellpadding on every side.
Edges cellPadding(const Own& cell, double tablePadding) {
  const Edges& own = cell.padding;
  if (own.top > 0 || own.right > 0 || own.bottom > 0 || own.left > 0) return own;
  return Edges{tablePadding, tablePadding, tablePadding, tablePadding};
}

enum class Kind { skip, inlineBox, block, listItem, table, lineBreak, image, rule };

Kind kindOf(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_HEAD: case GUMBO_TAG_STYLE: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_TITLE: case GUMBO_TAG_META:
    case GUMBO_TAG_LINK: case GUMBO_TAG_BASE: case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT: case GUMBO_TAG_EMBED: case GUMBO_TAG_SVG: case GUMBO_TAG_MATH: case GUMBO_TAG_INPUT:
    case GUMBO_TAG_SELECT: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_OPTION: case GUMBO_TAG_DATALIST:
    case GUMBO_TAG_AUDIO: case GUMBO_TAG_VIDEO: case GUMBO_TAG_CANVAS: case GUMBO_TAG_MAP: case GUMBO_TAG_AREA:
    case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_FRAMESET: case GUMBO_TAG_FRAME:
    case GUMBO_TAG_COL: case GUMBO_TAG_COLGROUP:
      return Kind::skip;
    case GUMBO_TAG_HTML: case GUMBO_TAG_BODY: case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_H1:
    case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_UL:
    case GUMBO_TAG_OL: case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_DD: case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE: case GUMBO_TAG_LISTING: case GUMBO_TAG_XMP: case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_CENTER:
    case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_NAV:
    case GUMBO_TAG_MAIN: case GUMBO_TAG_ASIDE: case GUMBO_TAG_FIGURE: case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_ADDRESS: case GUMBO_TAG_FORM: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_DETAILS: case GUMBO_TAG_SUMMARY: case GUMBO_TAG_HGROUP: case GUMBO_TAG_MENU: case GUMBO_TAG_DIR:
    case GUMBO_TAG_CAPTION: case GUMBO_TAG_TBODY: case GUMBO_TAG_THEAD: case GUMBO_TAG_TFOOT: case GUMBO_TAG_TR:
    case GUMBO_TAG_TD: case GUMBO_TAG_TH:
      return Kind::block;
    case GUMBO_TAG_LI:
      return Kind::listItem;
    case GUMBO_TAG_TABLE:
      return Kind::table;
    case GUMBO_TAG_BR:
      return Kind::lineBreak;
    case GUMBO_TAG_IMG:
      return Kind::image;
    case GUMBO_TAG_HR:
      return Kind::rule;
    default:
      return Kind::inlineBox;
  }
}

const char* elementAttribute(const GumboNode& node, const char* name) {
  const GumboAttribute* found = gumbo_get_attribute(&node.v.element.attributes, name);
  return found ? found->value : nullptr;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isWhite(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isWhite(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += sequenceLength(static_cast<unsigned char>(text[i]))) ++count;
  return count;
}

TextMetrics measurePiece(std::string_view text, const HtmlTextStyle& style) {
  return Canvas::measureText(text, HtmlLayout::fontOf(style));
}

std::string roman(int value, bool upper) {
  static constexpr std::array<std::pair<int, const char*>, 13> kNumerals = {{{1000, "m"}, {900, "cm"}, {500, "d"},
      {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}}};
  if (value <= 0 || value >= 4000) return std::to_string(value);
  std::string out;
  for (const auto& [amount, numeral] : kNumerals) {
    while (value >= amount) {
      out += numeral;
      value -= amount;
    }
  }
  if (upper) {
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string alphabetic(int value, bool upper) {
  if (value <= 0) return std::to_string(value);
  std::string out;
  while (value > 0) {
    --value;
    out.insert(out.begin(), static_cast<char>((upper ? 'A' : 'a') + value % 26));
    value /= 26;
  }
  return out;
}

// A list item's marker for its number (ordered lists) or nesting (the others).
std::string markerText(const std::string& type, int number, int depth) {
  if (type == "none") return {};
  if (type == "disc") return "\u2022";
  if (type == "circle") return "\u25E6";
  if (type == "square") return "\u25AA";
  if (type == "lower-alpha" || type == "lower-latin" || type == "a") return alphabetic(number, false) + ".";
  if (type == "upper-alpha" || type == "upper-latin" || type == "A") return alphabetic(number, true) + ".";
  if (type == "lower-roman" || type == "i") return roman(number, false) + ".";
  if (type == "upper-roman" || type == "I") return roman(number, true) + ".";
  if (type == "decimal" || type == "1") return std::to_string(number) + ".";
  // An unordered list's own marker follows its nesting.
  return depth == 0 ? "\u2022" : depth == 1 ? "\u25E6" : "\u25AA";
}

class Layouter {
 public:
  explicit Layouter(const HtmlLayoutOptions& options) : options_(options) {}

  HtmlPageLayout run(const GumboNode& document) {
    const GumboNode* html = nullptr;
    const GumboVector& top = document.v.document.children;
    for (unsigned i = 0; i < top.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(top.data[i]);
      if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_HTML) html = child;
    }
    page_.background = Color::white();
    if (!html) return std::move(page_);
    collectStyleSheets(*html);
    bool schemeDark = false;
    for (const auto& declaration : sheet_.cascade(*html)) {
      if (declaration.property == "color-scheme") schemeDark = asciiLower(declaration.value).find("dark") != std::string::npos;
    }
    const bool dark = options_.dark && schemeDark;
    page_.background = dark ? options_.canvas : Color::white();
    Inherited root;
    root.text.size = 16;  // the browser default the page's own sizes scale from
    root.text.color = dark ? options_.text : Color::black();
    root.linkColor = dark ? Color::rgb(158, 158, 255) : Color::rgb(0, 0, 238);
    flow_.left = 0;
    flow_.right = std::max(options_.width, kMinContentWidth);
    element(*html, root, 0);
    flushLine(root.text);
    if (page_.cut) leftOutNote(root);
    flow_.y += flow_.pendingMargin;
    page_.height = flow_.y;
    return std::move(page_);
  }

 private:
  struct Piece {
    std::string text;
    HtmlTextStyle style;
    TextMetrics metrics;
    bool space = false;
    std::optional<HtmlBox> box;  // an inline picture instead of text
    bool pre = false;            // preformatted: never broken into lines
  };
  struct Marker {
    std::string text;
    HtmlTextStyle style;
    double right = 0;
  };
  struct Flow {
    double left = 0, right = 0;
    double y = 0;
    double pendingMargin = 0;
    std::vector<Piece> line;  // the paragraph being filled
    Align align = Align::left;
    std::optional<Marker> marker;
  };
  struct List {
    bool ordered = false;
    int next = 1;
    int depth = 0;  // among unordered lists
    std::string type;
  };
  struct Intrinsic {
    double min = 0, max = 0;
  };

  // Says at the page's end that some of it was left out, in a paragraph of its own.
  void leftOutNote(const Inherited& root) {
    constexpr double kMargin = 16;
    flow_.left = kMargin;
    flow_.right = std::max(options_.width - kMargin, flow_.left + kMinContentWidth);
    flow_.align = Align::left;
    flow_.marker.reset();
    flow_.pendingMargin = std::max(flow_.pendingMargin, kMargin);
    HtmlTextStyle style = root.text;
    style.size = 14;
    style.italic = true;
    style.color = options_.secondary;
    const std::vector<std::string_view> words = splitWords(HtmlLayout::kLeftOutNote);
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i > 0) addSpace(style);
      addWord(words[i], style);
    }
    flushLine(style);
    flow_.pendingMargin = std::max(flow_.pendingMargin, kMargin);
  }

  // Reads every style element of the page, wherever the parser put it.
  void collectStyleSheets(const GumboNode& html) {
    std::vector<const GumboNode*> stack{&html};
    std::size_t visited = 0;
    while (!stack.empty() && visited++ < HtmlLayout::kMaxNodes) {
      const GumboNode* node = stack.back();
      stack.pop_back();
      if (node->type != GUMBO_NODE_ELEMENT) continue;
      const GumboVector& children = node->v.element.children;
      if (node->v.element.tag == GUMBO_TAG_STYLE) {
        std::string css;
        for (unsigned i = 0; i < children.length; ++i) {
          const auto* child = static_cast<const GumboNode*>(children.data[i]);
          if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) css += child->v.text.text;
        }
        sheet_.add(css, options_.dark);
        continue;
      }
      for (unsigned i = children.length; i-- > 0;) stack.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
  }

  // The element's own look and what it hands down, from its tag, its attributes and the cascade.
  std::pair<Inherited, Own> styleOf(const GumboNode& node, const Inherited& parent) {
    Inherited style = parent;
    Own own;
    const GumboTag tag = node.v.element.tag;
    const double size = parent.text.size;
    const auto em = [&size](double factor) { return Edges{factor * size, 0, factor * size, 0}; };
    if (kindOf(tag) != Kind::inlineBox) style.text.background.reset();
    switch (tag) {
      case GUMBO_TAG_BODY: own.margin = Edges{8, 8, 8, 8}; break;
      case GUMBO_TAG_P: case GUMBO_TAG_DL: case GUMBO_TAG_FIGURE: own.margin = em(1); break;
      case GUMBO_TAG_BLOCKQUOTE: own.margin = Edges{size, kIndent, size, kIndent}; break;
      case GUMBO_TAG_PRE: case GUMBO_TAG_LISTING: case GUMBO_TAG_XMP: case GUMBO_TAG_PLAINTEXT:
        own.margin = em(1);
        style.pre = true;
        style.text.monospace = true;
        break;
      case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_MENU: case GUMBO_TAG_DIR:
        own.margin = lists_.empty() ? em(1) : Edges{};
        own.padding.left = kIndent;
        break;
      case GUMBO_TAG_DD: own.margin.left = kIndent; break;
      case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: {
        static constexpr std::array<double, 6> kSizes = {2, 1.5, 1.17, 1, 0.83, 0.67};
        static constexpr std::array<double, 6> kMargins = {0.67, 0.83, 1, 1.33, 1.67, 2.33};
        const int level = tag - GUMBO_TAG_H1;
        style.text.size = size * kSizes[level];
        style.text.bold = true;
        own.margin = Edges{kMargins[level] * style.text.size, 0, kMargins[level] * style.text.size, 0};
        break;
      }
      case GUMBO_TAG_B: case GUMBO_TAG_STRONG: case GUMBO_TAG_DT: style.text.bold = true; break;
      case GUMBO_TAG_TH: style.text.bold = true; style.align = Align::center; break;
      case GUMBO_TAG_I: case GUMBO_TAG_EM: case GUMBO_TAG_CITE: case GUMBO_TAG_VAR: case GUMBO_TAG_DFN:
      case GUMBO_TAG_ADDRESS:
        style.text.italic = true;
        break;
      case GUMBO_TAG_U: case GUMBO_TAG_INS: style.text.underline = true; break;
      case GUMBO_TAG_CODE: case GUMBO_TAG_TT: case GUMBO_TAG_KBD: case GUMBO_TAG_SAMP: style.text.monospace = true; break;
      case GUMBO_TAG_SMALL: case GUMBO_TAG_SUB: case GUMBO_TAG_SUP: style.text.size = size * 0.83; break;
      case GUMBO_TAG_BIG: style.text.size = size * 1.2; break;
      case GUMBO_TAG_CENTER: style.align = Align::center; break;
      case GUMBO_TAG_HR: own.margin = Edges{size / 2, 0, size / 2, 0}; break;
      case GUMBO_TAG_A:
        if (elementAttribute(node, "href")) {
          const auto known = linkIds_.find(&node);
          style.text.link = known != linkIds_.end()           ? known->second
                            : options_.linkIndex ? options_.linkIndex(node)
                                                 : nextLink_++;
          linkIds_[&node] = style.text.link;
          style.text.underline = true;
          style.text.color = parent.linkColor;
        }
        break;
      case GUMBO_TAG_FONT:
        if (const char* colour = elementAttribute(node, "color")) {
          if (auto parsed = HtmlCss::parseColor(colour)) style.text.color = *parsed;
        }
        if (const char* fontSize = elementAttribute(node, "size")) {
          static constexpr std::array<double, 7> kSizes = {10, 13, 16, 18, 24, 32, 48};
          std::string_view text = fontSize;
          const bool relative = text.starts_with('+') || text.starts_with('-');
          int step = 0;
          for (char c : text.substr(relative ? 1 : 0)) {
            if (c < '0' || c > '9') break;
            step = std::min(step * 10 + (c - '0'), 7);
          }
          if (relative) step = 3 + (text.front() == '-' ? -step : step);
          style.text.size = kSizes[static_cast<std::size_t>(std::clamp(step, 1, 7) - 1)];
        }
        if (const char* face = elementAttribute(node, "face")) {
          if (asciiLower(face).find("mono") != std::string::npos || asciiLower(face).find("courier") != std::string::npos) {
            style.text.monospace = true;
          }
        }
        break;
      default:
        break;
    }
    if (const char* bgcolor = elementAttribute(node, "bgcolor")) own.background = HtmlCss::parseColor(bgcolor);
    if (tag == GUMBO_TAG_BODY) {
      if (const char* text = elementAttribute(node, "text")) {
        if (auto parsed = HtmlCss::parseColor(text)) style.text.color = *parsed;
      }
    }
    if (tag != GUMBO_TAG_TABLE && tag != GUMBO_TAG_IMG) {
      if (const char* align = elementAttribute(node, "align")) applyAlign(align, style);
    }
    if (const char* width = elementAttribute(node, "width")) own.width = width;
    if (const char* height = elementAttribute(node, "height")) own.height = height;
    if (const char* valign = elementAttribute(node, "valign")) own.valign = asciiLower(valign);
    if (const char* type = elementAttribute(node, "type"); type && (tag == GUMBO_TAG_OL || tag == GUMBO_TAG_UL)) {
      own.listStyle = type;
    }
    if (elementAttribute(node, "hidden")) own.hidden = true;

    auto cascaded = cascades_.find(&node);
    if (cascaded == cascades_.end()) cascaded = cascades_.emplace(&node, sheet_.cascade(node)).first;
    for (const HtmlCss::Declaration& declaration : cascaded->second) apply(declaration, parent, style, own);
    if (style.text.size < kMinFontSize) own.hidden = true;
    style.text.size = std::clamp(style.text.size, kMinFontSize, kMaxFontSize);
    if (own.background && own.background->alpha == 0) own.background.reset();
    if (kindOf(tag) == Kind::inlineBox && own.background) style.text.background = own.background;
    return {style, own};
  }

  static void applyAlign(std::string_view value, Inherited& style) {
    const std::string align = asciiLower(value);
    if (align == "center" || align == "-webkit-center" || align == "middle") style.align = Align::center;
    if (align == "right" || align == "end" || align == "-webkit-right") style.align = Align::right;
    if (align == "left" || align == "start" || align == "justify" || align == "-webkit-left") style.align = Align::left;
  }

  void apply(const HtmlCss::Declaration& declaration, const Inherited& parent, Inherited& style, Own& own) {
    const std::string& property = declaration.property;
    const std::string value = asciiLower(declaration.value);
    const double size = parent.text.size;
    const auto length = [&](std::string_view text) { return HtmlCss::parseLength(text, style.text.size, flowWidth()); };
    const auto edges = [&](Edges& target, std::string_view text, bool isMargin) {
      std::vector<double> parts;
      std::vector<bool> autos;
      for (std::string_view word : splitWords(text)) {
        autos.push_back(word == "auto");
        parts.push_back(length(word).value_or(0));
      }
      if (parts.empty() || parts.size() > 4) return;
      const std::size_t n = parts.size();
      target = Edges{parts[0], parts[n > 1 ? 1 : 0], parts[n > 2 ? 2 : 0], parts[n > 3 ? 3 : n > 1 ? 1 : 0]};
      if (isMargin) {
        own.autoRight = autos[n > 1 ? 1 : 0];
        own.autoLeft = autos[n > 3 ? 3 : n > 1 ? 1 : 0];
      }
    };
    const auto side = [&](double& target, std::string_view text) {
      if (auto parsed = length(text)) target = *parsed;
    };
    if (property == "color") {
      if (auto colour = HtmlCss::parseColor(value)) style.text.color = *colour;
    } else if (property == "background-color" || property == "background") {
      if (value == "none") own.background.reset();
      if (auto colour = HtmlCss::firstColor(value)) own.background = *colour;
    } else if (property == "font-weight") {
      const auto weight = HtmlCss::parseLength(value, 0, 0);
      style.text.bold = value == "bold" || value == "bolder" || (weight && *weight >= 600);
    } else if (property == "font-style") {
      style.text.italic = value == "italic" || value == "oblique";
    } else if (property == "font-size") {
      fontSize(value, size, style);
    } else if (property == "font-family") {
      style.text.monospace = isMonospace(value);
    } else if (property == "font") {
      for (std::string_view word : splitWords(value)) {
        if (word == "bold" || word == "bolder" || word == "600" || word == "700" || word == "800" || word == "900") {
          style.text.bold = true;
        } else if (word == "italic" || word == "oblique") {
          style.text.italic = true;
        } else if (!word.empty() && ((word[0] >= '0' && word[0] <= '9') || word[0] == '.')) {
          fontSize(word.substr(0, word.find('/')), size, style);
        }
      }
      style.text.monospace = isMonospace(value);
    } else if (property == "text-decoration" || property == "text-decoration-line") {
      style.text.underline = value.find("underline") != std::string::npos;
    } else if (property == "text-align") {
      applyAlign(value, style);
    } else if (property == "display") {
      own.hidden = value == "none";
    } else if (property == "white-space") {
      style.pre = value == "pre" || value == "pre-wrap" || value == "pre-line";
    } else if (property == "width" || property == "height") {
      // "auto" leaves the attributes' size, which browsers take as the picture's shape.
      if (value != "auto") (property == "width" ? own.width : own.height) = value;
    } else if (property == "vertical-align") {
      own.valign = value;
    } else if (property == "list-style-type" || property == "list-style") {
      own.listStyle = splitWords(value).empty() ? std::string() : std::string(splitWords(value).front());
      style.listStyle = own.listStyle;
    } else if (property == "margin") {
      edges(own.margin, value, true);
    } else if (property == "padding") {
      edges(own.padding, value, false);
    } else if (property == "margin-top") {
      side(own.margin.top, value);
    } else if (property == "margin-bottom") {
      side(own.margin.bottom, value);
    } else if (property == "margin-left") {
      own.autoLeft = value == "auto";
      side(own.margin.left, value);
    } else if (property == "margin-right") {
      own.autoRight = value == "auto";
      side(own.margin.right, value);
    } else if (property == "padding-top") {
      side(own.padding.top, value);
    } else if (property == "padding-bottom") {
      side(own.padding.bottom, value);
    } else if (property == "padding-left") {
      side(own.padding.left, value);
    } else if (property == "padding-right") {
      side(own.padding.right, value);
    }
  }

  static bool isMonospace(std::string_view family) {
    for (const char* name : {"monospace", "mono", "courier", "consolas", "menlo", "monaco"}) {
      if (family.find(name) != std::string_view::npos) return true;
    }
    return false;
  }

  static void fontSize(std::string_view value, double parentSize, Inherited& style) {
    static constexpr std::array<std::pair<std::string_view, double>, 9> kKeywords = {{{"xx-small", 9}, {"x-small", 10},
        {"small", 13}, {"medium", 16}, {"large", 18}, {"x-large", 24}, {"xx-large", 32}, {"smaller", -0.83},
        {"larger", -1.2}}};
    for (const auto& [keyword, points] : kKeywords) {
      if (value == keyword) {
        style.text.size = points < 0 ? parentSize * -points : points;
        return;
      }
    }
    if (auto parsed = HtmlCss::parseLength(value, parentSize, parentSize)) style.text.size = *parsed;
  }

  double flowWidth() const { return std::max(0.0, flow_.right - flow_.left); }

  bool spend() {
    if (++nodes_ > HtmlLayout::kMaxNodes) {
      page_.cut = true;
      return false;
    }
    return true;
  }

  void children(const GumboNode& node, const Inherited& style, int depth) {
    const GumboVector& list = node.v.element.children;
    for (unsigned i = 0; i < list.length; ++i) {
      const auto& child = *static_cast<const GumboNode*>(list.data[i]);
      if (child.type == GUMBO_NODE_ELEMENT) {
        element(child, style, depth + 1);
      } else if (child.type == GUMBO_NODE_TEXT || child.type == GUMBO_NODE_WHITESPACE || child.type == GUMBO_NODE_CDATA) {
        if (spend()) text(child.v.text.text, style);
      }
    }
  }

  void element(const GumboNode& node, const Inherited& parent, int depth) {
    const Kind kind = kindOf(node.v.element.tag);
    if (kind == Kind::skip) return;
    if (depth > HtmlLayout::kMaxDepth || !spend()) {
      page_.cut = true;
      return;
    }
    auto [style, own] = styleOf(node, parent);
    if (own.hidden) return;
    const GumboTag tag = node.v.element.tag;
    switch (kind) {
      case Kind::lineBreak:
        flushLine(style.text, true);
        return;
      case Kind::image:
        image(node, style, own);
        return;
      case Kind::rule:
        rule(own);
        return;
      case Kind::table:
        table(node, style, own, depth);
        return;
      case Kind::inlineBox:
        children(node, style, depth);
        return;
      default:
        break;
    }
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY) {
      if (own.background) page_.background = *own.background;
      own.background.reset();
    }
    const bool isList = tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_MENU || tag == GUMBO_TAG_DIR;
    if (isList) {
      List list;
      list.ordered = tag == GUMBO_TAG_OL;
      if (const char* start = elementAttribute(node, "start")) list.next = std::atoi(start);
      list.depth = static_cast<int>(std::ranges::count_if(lists_, [](const List& l) { return !l.ordered; }));
      list.type = !own.listStyle.empty() ? own.listStyle : list.ordered ? "decimal" : "";
      lists_.push_back(list);
    }
    block(style, own, [&] {
      if (kind == Kind::listItem) listMarker(node, style, own);
      if (tag == GUMBO_TAG_BLOCKQUOTE) {
        const std::size_t bar = page_.boxes.size();
        page_.boxes.push_back({HtmlBoxKind::quoteBar, {}, options_.secondary, {}, {}, false});
        const double top = flow_.y + flow_.pendingMargin;
        children(node, style, depth);
        flushLine(style.text);
        page_.boxes[bar].frame = Rect::make(flow_.left - 12, top, 3, std::max(0.0, flow_.y - top));
        return;
      }
      children(node, style, depth);
    });
    if (isList) lists_.pop_back();
  }

  // Lays a block out around `content`: its margins, padding and background.
  template <typename Content>
  void block(const Inherited& style, const Own& own, Content&& content) {
    flushLine(style.text);
    flow_.pendingMargin = std::max(flow_.pendingMargin, own.margin.top);
    const Flow outer = flow_;
    const bool boxed = own.background || own.padding.top > 0 || own.padding.bottom > 0;
    flow_.left += own.margin.left;
    flow_.right -= own.margin.right;
    if (auto width = own.width.empty() ? std::nullopt : HtmlCss::parseLength(own.width, style.text.size, flowWidth())) {
      if (*width > 0 && *width < flowWidth()) {
        const double room = flowWidth() - *width;
        flow_.left += own.autoLeft && own.autoRight ? room / 2 : own.autoLeft ? room : 0;
        flow_.right = flow_.left + *width;
      }
    }
    std::optional<std::size_t> background;
    double top = 0;
    if (boxed) {
      flow_.y += flow_.pendingMargin;
      flow_.pendingMargin = 0;
      top = flow_.y;
      if (own.background) {
        background = page_.boxes.size();
        page_.boxes.push_back({HtmlBoxKind::background, {}, *own.background, {}, {}, false});
      }
      flow_.y += own.padding.top;
    }
    const double boxLeft = flow_.left;
    const double boxRight = flow_.right;
    flow_.left += own.padding.left;
    flow_.right -= own.padding.right;
    if (flow_.right - flow_.left < kMinContentWidth) {
      // Indents stop where the text would have no room left.
      flow_.left = std::max(outer.left, flow_.right - kMinContentWidth);
      flow_.right = std::max(flow_.right, flow_.left + kMinContentWidth);
    }
    flow_.align = style.align;
    content();
    flushLine(style.text);
    if (flow_.marker) emitLoneMarker();
    if (boxed) {
      flow_.y += flow_.pendingMargin + own.padding.bottom;
      flow_.pendingMargin = 0;
      if (background) page_.boxes[*background].frame = Rect::make(boxLeft, top, boxRight - boxLeft, flow_.y - top);
    }
    const double y = flow_.y;
    const double pending = flow_.pendingMargin;
    flow_ = outer;
    flow_.line.clear();
    flow_.marker.reset();
    flow_.y = y;
    flow_.pendingMargin = std::max(pending, own.margin.bottom);
  }

  void listMarker(const GumboNode& node, const Inherited& style, const Own& own) {
    List fallback;
    List& list = lists_.empty() ? fallback : lists_.back();
    if (const char* value = elementAttribute(node, "value")) list.next = std::atoi(value);
    const std::string type = !own.listStyle.empty() ? own.listStyle : list.type;
    const std::string text = markerText(list.ordered && type.empty() ? "decimal" : type, list.next, list.depth);
    ++list.next;
    if (text.empty()) return;
    HtmlTextStyle markerStyle = style.text;
    markerStyle.link = -1;
    markerStyle.underline = false;
    markerStyle.background.reset();
    flow_.marker = Marker{text, markerStyle, flow_.left - kMarkerGap};
  }

  void emitLoneMarker() {
    const TextMetrics metrics = measurePiece(flow_.marker->text, flow_.marker->style);
    flow_.y += flow_.pendingMargin;
    flow_.pendingMargin = 0;
    emitMarker(flow_.y + metrics.ascent);
    flow_.y += metrics.height();
  }

  void emitMarker(double baseline) {
    const Marker marker = *flow_.marker;
    flow_.marker.reset();
    const TextMetrics metrics = measurePiece(marker.text, marker.style);
    page_.runs.push_back({marker.text, Point{marker.right - metrics.width, baseline}, metrics.width, metrics.ascent,
                          metrics.descent, marker.style});
  }

  void text(std::string_view content, const Inherited& style) {
    if (textBytes_ + content.size() > HtmlLayout::kMaxTextBytes) {
      page_.cut = true;
      content = content.substr(0, HtmlLayout::kMaxTextBytes - std::min(textBytes_, HtmlLayout::kMaxTextBytes));
    }
    textBytes_ += content.size();
    if (style.pre) {
      preformatted(content, style);
      return;
    }
    // Spaces take the look of the text they stand in; runs of them count once.
    if (!content.empty() && isWhite(content.front())) addSpace(style.text);
    const std::vector<std::string_view> list = splitWords(content);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) addSpace(style.text);
      addWord(list[i], style.text);
    }
    if (!list.empty() && isWhite(content.back())) addSpace(style.text);
  }

  void preformatted(std::string_view content, const Inherited& style) {
    std::size_t start = 0;
    while (start <= content.size()) {
      const std::size_t end = content.find('\n', start);
      std::string line;
      for (char c : content.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)) {
        if (c == '\t') {
          line.append(8 - characterCount(line) % 8, ' ');
        } else if (c != '\r') {
          line += c;
        }
      }
      if (!line.empty()) {
        flow_.line.push_back(piece(line, style.text));
        flow_.line.back().pre = true;
      }
      if (end == std::string_view::npos) break;
      flushLine(style.text, true);
      start = end + 1;
    }
  }

  // A word's width comes from its paragraph's layout; its line takes only the font's height.
  Piece piece(std::string_view text, const HtmlTextStyle& style) {
    return Piece{std::string(text), style, measurePiece({}, style), false, std::nullopt};
  }

  void addSpace(const HtmlTextStyle& style) {
    if (flow_.line.empty() || flow_.line.back().space) return;
    Piece space = piece(" ", style);
    space.space = true;
    flow_.line.push_back(std::move(space));
  }

  // Words wait in the paragraph; it is broken into lines as one when it ends.
  void addWord(std::string_view word, const HtmlTextStyle& style) { flow_.line.push_back(piece(word, style)); }

  // Ends the paragraph being filled: lays it out as one text, its words in their own looks, and
  // places its lines; a forced break places even an empty line.
  void flushLine(const HtmlTextStyle& style, bool force = false) {
    while (!flow_.line.empty() && flow_.line.back().space) flow_.line.pop_back();
    if (flow_.line.empty()) {
      if (force) placeEmptyLine(style);
      return;
    }
    // Neighbouring words of one look make one span; a picture is a span of its own.
    std::vector<TextSpan> spans;
    std::vector<std::size_t> firstPiece;  // of each span
    bool preformatted = true;
    for (std::size_t i = 0; i < flow_.line.size(); ++i) {
      const Piece& p = flow_.line[i];
      preformatted = preformatted && (p.pre || p.space);
      const Piece* previous = i > 0 ? &flow_.line[i - 1] : nullptr;
      if (!p.box && previous && !previous->box && previous->style == p.style) {
        spans.back().text += p.text;
        continue;
      }
      firstPiece.push_back(i);
      spans.push_back(p.box ? TextSpan{{}, HtmlLayout::fontOf(p.style), p.box->frame.size}
                            : TextSpan{p.text, HtmlLayout::fontOf(p.style), std::nullopt});
    }
    const double limit = preformatted ? 0 : flowWidth();
    for (const ParagraphLine& line : TextLayout::layOutParagraph(spans, limit)) {
      if (line.pieces.empty()) continue;
      double ascent = 0;
      double descent = 0;
      for (const ParagraphPiece& laid : line.pieces) {
        const Piece& p = flow_.line[firstPiece[laid.span]];
        ascent = std::max(ascent, p.metrics.ascent);
        descent = std::max(descent, p.metrics.descent);
      }
      flow_.y += flow_.pendingMargin;
      flow_.pendingMargin = 0;
      const double baseline = flow_.y + ascent;
      const double free = flowWidth() - line.width;
      double x = flow_.left;
      if (free > 0 && flow_.align == Align::center) x += free / 2;
      if (free > 0 && flow_.align == Align::right) x += free;
      if (flow_.marker) emitMarker(baseline);
      for (const ParagraphPiece& laid : line.pieces) {
        const Piece& p = flow_.line[firstPiece[laid.span]];
        if (p.box) {
          HtmlBox box = *p.box;
          box.frame.origin = Point{x + laid.x, baseline - box.frame.height()};
          page_.boxes.push_back(std::move(box));
          continue;
        }
        page_.runs.push_back({laid.text, Point{x + laid.x, baseline}, laid.width, p.metrics.ascent, p.metrics.descent, p.style});
      }
      flow_.y = baseline + descent;
    }
    flow_.line.clear();
  }

  void placeEmptyLine(const HtmlTextStyle& style) {
    const TextMetrics metrics = measurePiece(" ", style);
    flow_.y += flow_.pendingMargin;
    flow_.pendingMargin = 0;
    const double baseline = flow_.y + metrics.ascent;
    if (flow_.marker) emitMarker(baseline);
    flow_.y = baseline + metrics.descent;
  }

  // The size a picture takes, from its attributes, its style and the picture itself.
  Size imageSize(const Own& own, const HtmlImage& shown, const HtmlTextStyle& style, const std::string& alt,
                 double room) const {
    std::optional<double> width = own.width.empty() ? std::nullopt : HtmlCss::parseLength(own.width, style.size, room);
    std::optional<double> height = own.height.empty() ? std::nullopt : HtmlCss::parseLength(own.height, style.size, 0);
    if (width && *width < 0) width.reset();
    if (height && *height < 0) height.reset();
    Size natural;
    if (shown.state == HtmlImageState::shown && shown.picture) {
      natural = Size{shown.picture->width() / shown.picture->scale(), shown.picture->height() / shown.picture->scale()};
    } else {
      const TextMetrics label = measurePiece(std::string_view(alt).substr(0, kLongWord), style);
      natural = Size{alt.empty() ? 20 : label.width + 36, std::max(24.0, label.height() + 12)};
    }
    Size size = natural;
    if (width && height) {
      size = Size{*width, *height};
    } else if (width) {
      size = Size{*width, natural.width > 0 && shown.state == HtmlImageState::shown ? *width * natural.height / natural.width
                                                                                      : natural.height};
    } else if (height) {
      size = Size{natural.height > 0 && shown.state == HtmlImageState::shown ? *height * natural.width / natural.height
                                                                              : natural.width,
                  *height};
    }
    // Pictures never grow past the page (max-width: 100%) or without end downwards.
    if (size.width > room && room > 0) size = Size{room, size.height * room / size.width};
    if (size.height > kMaxImageHeight) size = Size{size.width * kMaxImageHeight / size.height, kMaxImageHeight};
    return size;
  }

  void image(const GumboNode& node, const Inherited& style, const Own& own) {
    const char* source = elementAttribute(node, "src");
    const HtmlImage shown = source && options_.image ? options_.image(source) : HtmlImage{};
    const char* altText = elementAttribute(node, "alt");
    const std::string alt = altText ? altText : "";
    const Size size = imageSize(own, shown, style.text, alt, flowWidth());
    HtmlBox box;
    box.frame = Rect{Point{}, size};
    box.color = options_.secondary;
    if (shown.state == HtmlImageState::shown && shown.picture) {
      box.kind = HtmlBoxKind::image;
      box.image = shown.picture;
    } else {
      box.kind = HtmlBoxKind::imagePlaceholder;
      box.label = alt;
      box.blocked = shown.state == HtmlImageState::blocked;
    }
    Piece picture;
    picture.style = style.text;
    picture.metrics = TextMetrics{size.width, size.height, 0};
    picture.box = std::move(box);
    flow_.line.push_back(std::move(picture));
  }

  void rule(const Own& own) {
    flushLine(HtmlTextStyle{});
    flow_.y += std::max(flow_.pendingMargin, own.margin.top);
    flow_.pendingMargin = 0;
    page_.boxes.push_back({HtmlBoxKind::rule, Rect::make(flow_.left, flow_.y, flowWidth(), 1), options_.secondary, {}, {},
                           false});
    flow_.y += 2;
    flow_.pendingMargin = own.margin.bottom;
  }

  // ---- Tables: columns from the widths the cells' contents want, then rows of cells.

  struct Cell {
    const GumboNode* node = nullptr;
    std::size_t column = 0;
    std::size_t span = 1;
  };
  struct Row {
    const GumboNode* node = nullptr;
    std::vector<Cell> cells;
  };

  static std::vector<Row> rowsOf(const GumboNode& table, std::vector<const GumboNode*>& captions, bool& cut) {
    std::vector<Row> rows;
    const auto addRow = [&](const GumboNode& tr) {
      Row row{&tr, {}};
      std::size_t column = 0;
      const GumboVector& cells = tr.v.element.children;
      for (unsigned i = 0; i < cells.length; ++i) {
        const auto* cell = static_cast<const GumboNode*>(cells.data[i]);
        if (cell->type != GUMBO_NODE_ELEMENT) continue;
        if (cell->v.element.tag != GUMBO_TAG_TD && cell->v.element.tag != GUMBO_TAG_TH) continue;
        if (column >= HtmlLayout::kMaxColumns) {
          cut = true;
          break;
        }
        const char* spanText = elementAttribute(*cell, "colspan");
        const std::size_t span = std::clamp<std::size_t>(spanText ? std::max(1, std::atoi(spanText)) : 1, 1,
                                                         HtmlLayout::kMaxColumns - column);
        row.cells.push_back({cell, column, span});
        column += span;
      }
      rows.push_back(std::move(row));
    };
    const GumboVector& parts = table.v.element.children;
    for (unsigned i = 0; i < parts.length; ++i) {
      const auto* part = static_cast<const GumboNode*>(parts.data[i]);
      if (part->type != GUMBO_NODE_ELEMENT) continue;
      const GumboTag tag = part->v.element.tag;
      if (tag == GUMBO_TAG_TR) addRow(*part);
      if (tag == GUMBO_TAG_CAPTION) captions.push_back(part);
      if (tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT) {
        const GumboVector& trs = part->v.element.children;
        for (unsigned k = 0; k < trs.length; ++k) {
          const auto* tr = static_cast<const GumboNode*>(trs.data[k]);
          if (tr->type == GUMBO_NODE_ELEMENT && tr->v.element.tag == GUMBO_TAG_TR) addRow(*tr);
        }
      }
    }
    return rows;
  }

  static double attributeNumber(const GumboNode& node, const char* name, double fallback) {
    const char* text = elementAttribute(node, name);
    if (!text) return fallback;
    const auto parsed = HtmlCss::parseLength(text, 0, 0);
    return parsed && *parsed >= 0 ? std::min(*parsed, 200.0) : fallback;
  }

  void table(const GumboNode& node, const Inherited& style, const Own& own, int depth) {
    flushLine(style.text);
    flow_.y += std::max(flow_.pendingMargin, own.margin.top);
    flow_.pendingMargin = 0;
    std::vector<const GumboNode*> captions;
    const std::vector<Row> rows = rowsOf(node, captions, page_.cut);
    const double spacing = attributeNumber(node, "cellspacing", kDefaultCellSpacing);
    const double padding = attributeNumber(node, "cellpadding", kDefaultCellPadding);
    const bool bordered = attributeNumber(node, "border", 0) > 0;
    const double room = std::max(kMinContentWidth, flowWidth() - own.margin.left - own.margin.right);

    const TableGrid grid = columns(rows, style, depth, spacing, padding, room, own);
    double tableWidth = spacing;
    for (double w : grid.widths) tableWidth += w + 2 * padding + spacing;
    double x = flow_.left + own.margin.left;
    const char* alignText = elementAttribute(node, "align");
    const std::string align = alignText ? asciiLower(alignText) : "";
    const bool centred = align == "center" || (own.autoLeft && own.autoRight) ||
                         (align.empty() && style.align == Align::center);
    if (tableWidth < room && centred) x += (room - tableWidth) / 2;
    if (tableWidth < room && (align == "right" || (align.empty() && style.align == Align::right))) x += room - tableWidth;

    const Flow outer = flow_;
    for (const GumboNode* caption : captions) {
      flow_.left = x;
      flow_.right = x + tableWidth;
      element(*caption, style, depth + 1);
      flushLine(style.text);
    }
    const double captionBottom = flow_.y + flow_.pendingMargin;
    flow_ = outer;
    flow_.y = captionBottom;
    const double top = flow_.y;
    std::optional<std::size_t> tableBackground;
    if (own.background) {
      tableBackground = page_.boxes.size();
      page_.boxes.push_back({HtmlBoxKind::background, {}, *own.background, {}, {}, false});
    }
    std::vector<double> columnX(grid.widths.size() + 1, x + spacing);
    for (std::size_t c = 0; c < grid.widths.size(); ++c) columnX[c + 1] = columnX[c] + grid.widths[c] + 2 * padding + spacing;
    double y = top + spacing;
    for (const Row& row : rows) {
      if (!spend()) break;
      auto [rowStyle, rowOwn] = styleOf(*row.node, style);
      if (rowOwn.hidden) continue;
      double rowHeight = rowOwn.height.empty() ? 0 : HtmlCss::parseLength(rowOwn.height, style.text.size, 0).value_or(0);
      std::optional<std::size_t> rowBackground;
      if (rowOwn.background) {
        rowBackground = page_.boxes.size();
        page_.boxes.push_back({HtmlBoxKind::background, {}, *rowOwn.background, {}, {}, false});
      }
      struct Placed {
        std::size_t runs, runsEnd, boxes, boxesEnd;
        double height;
        std::string valign;
        std::optional<std::size_t> background;
        Rect frame;
      };
      std::vector<Placed> placed;
      for (const Cell& cell : row.cells) {
        if (cell.column >= grid.widths.size()) break;
        auto [cellStyle, cellOwn] = styleOf(*cell.node, rowStyle);
        if (cellOwn.hidden) continue;
        const double left = columnX[cell.column];
        const double right = columnX[std::min(cell.column + cell.span, grid.widths.size())] - spacing;
        Placed p{};
        p.valign = !cellOwn.valign.empty() ? cellOwn.valign : rowOwn.valign;
        p.frame = Rect::make(left, y, right - left, 0);
        if (cellOwn.background) {
          p.background = page_.boxes.size();
          page_.boxes.push_back({HtmlBoxKind::background, {}, *cellOwn.background, {}, {}, false});
        }
        p.runs = page_.runs.size();
        p.boxes = page_.boxes.size();
        const Edges pad = cellPadding(cellOwn, padding);
        const Flow saved = flow_;
        flow_ = Flow{};
        flow_.left = left + pad.left;
        flow_.right = std::max(flow_.left + 1, right - pad.right);
        flow_.y = y + pad.top;
        flow_.align = cellStyle.align;
        children(*cell.node, cellStyle, depth + 2);
        flushLine(cellStyle.text);
        if (flow_.marker) emitLoneMarker();
        p.height = flow_.y + flow_.pendingMargin + pad.bottom - y;
        flow_ = saved;
        p.runsEnd = page_.runs.size();
        p.boxesEnd = page_.boxes.size();
        if (!cellOwn.height.empty()) {
          p.height = std::max(p.height, HtmlCss::parseLength(cellOwn.height, style.text.size, 0).value_or(0));
        }
        rowHeight = std::max(rowHeight, p.height);
        placed.push_back(std::move(p));
      }
      for (Placed& p : placed) {
        const double spare = rowHeight - p.height;
        const double shift = p.valign == "top" ? 0 : p.valign == "bottom" ? spare : spare / 2;
        if (shift > 0) {
          for (std::size_t i = p.runs; i < p.runsEnd; ++i) page_.runs[i].baseline.y += shift;
          for (std::size_t i = p.boxes; i < p.boxesEnd; ++i) page_.boxes[i].frame.origin.y += shift;
        }
        p.frame.size.height = rowHeight;
        if (p.background) page_.boxes[*p.background].frame = p.frame;
        if (bordered) page_.boxes.push_back({HtmlBoxKind::border, p.frame, options_.secondary, {}, {}, false});
      }
      if (rowBackground) page_.boxes[*rowBackground].frame = Rect::make(columnX.front(), y, columnX.back() - spacing - columnX.front(), rowHeight);
      y += rowHeight + spacing;
    }
    const Rect frame = Rect::make(x, top, tableWidth, y - top);
    if (tableBackground) page_.boxes[*tableBackground].frame = frame;
    if (bordered) page_.boxes.push_back({HtmlBoxKind::border, frame, options_.secondary, {}, {}, false});
    flow_.y = y;
    flow_.pendingMargin = own.margin.bottom;
  }

  struct TableGrid {
    std::vector<double> widths;  // of each column's content
  };

  TableGrid columns(const std::vector<Row>& rows, const Inherited& style, int depth, double spacing, double padding,
                    double room, const Own& own) {
    std::size_t count = 0;
    for (const Row& row : rows) {
      for (const Cell& cell : row.cells) count = std::max(count, cell.column + cell.span);
    }
    std::vector<double> minimum(count, 0), preferred(count, 0);
    std::vector<bool> fixed(count, false);
    std::vector<const Cell*> spanning;
    std::vector<Intrinsic> spanningWidths;
    const double extras = spacing * static_cast<double>(count + 1) + 2 * padding * static_cast<double>(count);
    const double contentRoom = std::max(0.0, room - extras);
    for (const Row& row : rows) {
      auto [rowStyle, rowOwn] = styleOf(*row.node, style);
      for (const Cell& cell : row.cells) {
        auto [cellStyle, cellOwn] = styleOf(*cell.node, rowStyle);
        Intrinsic wants = cellOwn.hidden ? Intrinsic{} : intrinsicOfChildren(*cell.node, cellStyle, depth + 2);
        // The columns' widths leave room for the table's padding; a cell's own replaces it.
        const Edges pad = cellPadding(cellOwn, padding);
        if (const double extra = pad.left + pad.right - 2 * padding; extra != 0) {
          wants.min = std::max(0.0, wants.min + extra);
          wants.max = std::max(0.0, wants.max + extra);
        }
        if (!cellOwn.width.empty()) {
          if (auto width = HtmlCss::parseLength(cellOwn.width, cellStyle.text.size, contentRoom); width && *width > 0) {
            wants.max = std::max(wants.min, *width);
            if (cell.span == 1) fixed[cell.column] = true;
          }
        }
        if (cell.span == 1) {
          minimum[cell.column] = std::max(minimum[cell.column], wants.min);
          preferred[cell.column] = fixed[cell.column] && !cellOwn.width.empty()
                                       ? std::max(preferred[cell.column], wants.max)
                                       : std::max(preferred[cell.column], wants.max);
        } else {
          spanning.push_back(&cell);
          spanningWidths.push_back(wants);
        }
      }
    }
    for (std::size_t k = 0; k < spanning.size(); ++k) {
      const Cell& cell = *spanning[k];
      const double between = static_cast<double>(cell.span - 1) * (spacing + 2 * padding);
      double minSum = 0, prefSum = 0;
      for (std::size_t c = cell.column; c < cell.column + cell.span; ++c) {
        minSum += minimum[c];
        prefSum += preferred[c];
      }
      const double share = static_cast<double>(cell.span);
      if (spanningWidths[k].min > minSum + between) {
        for (std::size_t c = cell.column; c < cell.column + cell.span; ++c) minimum[c] += (spanningWidths[k].min - minSum - between) / share;
      }
      if (spanningWidths[k].max > prefSum + between) {
        for (std::size_t c = cell.column; c < cell.column + cell.span; ++c) preferred[c] += (spanningWidths[k].max - prefSum - between) / share;
      }
    }
    double minSum = 0, prefSum = 0;
    for (std::size_t c = 0; c < count; ++c) {
      preferred[c] = std::max(preferred[c], minimum[c]);
      minSum += minimum[c];
      prefSum += preferred[c];
    }
    std::optional<double> target;
    if (!own.width.empty()) {
      if (auto width = HtmlCss::parseLength(own.width, style.text.size, room); width && *width > 0) {
        target = std::min(*width, std::max(room, 0.0)) - extras;
      }
    }
    TableGrid grid;
    grid.widths = preferred;
    const double available = target ? std::max(*target, minSum) : std::min(contentRoom, prefSum);
    if (available <= minSum) {
      grid.widths = minimum;
    } else if (available < prefSum) {
      const double scale = prefSum > minSum ? (available - minSum) / (prefSum - minSum) : 0;
      for (std::size_t c = 0; c < count; ++c) grid.widths[c] = minimum[c] + (preferred[c] - minimum[c]) * scale;
    } else if (available > prefSum && count > 0) {
      // A table wider than its content gives the spare room to the columns without a width of their own.
      const double spare = available - prefSum;
      double base = 0;
      std::size_t loose = 0;
      for (std::size_t c = 0; c < count; ++c) {
        if (!fixed[c]) {
          base += preferred[c];
          ++loose;
        }
      }
      for (std::size_t c = 0; c < count; ++c) {
        if (loose == 0) {
          grid.widths[c] += spare / static_cast<double>(count);
        } else if (!fixed[c]) {
          grid.widths[c] += base > 0 ? spare * preferred[c] / base : spare / static_cast<double>(loose);
        }
      }
    }
    return grid;
  }

  // The narrowest and the widest a block's content can be laid out: its longest word or
  // picture, and its longest line unbroken.
  Intrinsic intrinsicOfChildren(const GumboNode& node, const Inherited& style, int depth) {
    if (const auto found = intrinsics_.find(&node); found != intrinsics_.end()) return found->second;
    Intrinsic result;
    double line = 0;
    accumulate(node, style, depth, result, line);
    result.max = std::max(result.max, line);
    intrinsics_[&node] = result;
    return result;
  }

  void accumulate(const GumboNode& node, const Inherited& style, int depth, Intrinsic& result, double& line) {
    const auto endLine = [&] {
      result.max = std::max(result.max, line);
      line = 0;
    };
    const GumboVector& list = node.v.element.children;
    for (unsigned i = 0; i < list.length; ++i) {
      const auto& child = *static_cast<const GumboNode*>(list.data[i]);
      if (++measured_ > HtmlLayout::kMaxNodes) {
        page_.cut = true;
        return;
      }
      if (child.type == GUMBO_NODE_TEXT || child.type == GUMBO_NODE_WHITESPACE || child.type == GUMBO_NODE_CDATA) {
        const std::string_view content = child.v.text.text;
        if (style.pre) {
          for (std::string_view piece : splitWords(content)) {
            result.min = std::max(result.min, measurePiece(piece.substr(0, kLongWord), style.text).width);
          }
          line += measurePiece(content.substr(0, std::min(content.find('\n'), kLongWord)), style.text).width;
          continue;
        }
        const double space = measurePiece(" ", style.text).width;
        if (!content.empty() && isWhite(content.front()) && line > 0) line += space;
        bool first = true;
        for (std::string_view word : splitWords(content)) {
          const double width = measurePiece(word.substr(0, kLongWord), style.text).width;
          result.min = std::max(result.min, width);
          line += (first ? 0 : space) + width;
          first = false;
        }
        continue;
      }
      if (child.type != GUMBO_NODE_ELEMENT || depth > HtmlLayout::kMaxDepth) continue;
      const Kind kind = kindOf(child.v.element.tag);
      if (kind == Kind::skip) continue;
      auto [childStyle, own] = styleOf(child, style);
      if (own.hidden) continue;
      switch (kind) {
        case Kind::lineBreak:
          endLine();
          break;
        case Kind::inlineBox:
          accumulate(child, childStyle, depth + 1, result, line);
          break;
        case Kind::image: {
          const char* source = elementAttribute(child, "src");
          const HtmlImage shown = source && options_.image ? options_.image(source) : HtmlImage{};
          const char* alt = elementAttribute(child, "alt");
          const Size size = imageSize(own, shown, childStyle.text, alt ? alt : "", 0);
          result.min = std::max(result.min, size.width);
          line += size.width;
          break;
        }
        case Kind::table: {
          endLine();
          std::vector<const GumboNode*> captions;
          bool cut = false;
          const std::vector<Row> rows = rowsOf(child, captions, cut);
          const double spacing = attributeNumber(child, "cellspacing", kDefaultCellSpacing);
          const double padding = attributeNumber(child, "cellpadding", kDefaultCellPadding);
          const TableGrid narrow = columns(rows, childStyle, depth + 1, spacing, padding, 0, Own{});
          const TableGrid wide = columns(rows, childStyle, depth + 1, spacing, padding, 1e9, Own{});
          double extras = spacing;
          for (std::size_t c = 0; c < narrow.widths.size(); ++c) extras += 2 * padding + spacing;
          double minWidth = extras, maxWidth = extras;
          for (double w : narrow.widths) minWidth += w;
          for (double w : wide.widths) maxWidth += w;
          if (!own.width.empty()) {
            if (auto width = HtmlCss::parseLength(own.width, childStyle.text.size, 0); width && *width > 0) {
              maxWidth = std::max(minWidth, *width);
            }
          }
          const double sides = own.margin.left + own.margin.right;
          result.min = std::max(result.min, minWidth + sides);
          result.max = std::max(result.max, maxWidth + sides);
          break;
        }
        default: {
          endLine();
          const Intrinsic inner = intrinsicOfChildren(child, childStyle, depth + 1);
          const double sides = own.margin.left + own.margin.right + own.padding.left + own.padding.right;
          result.min = std::max(result.min, inner.min + sides);
          result.max = std::max(result.max, inner.max + sides);
          break;
        }
      }
    }
  }

  const HtmlLayoutOptions& options_;
  HtmlStyleSheet sheet_;
  HtmlPageLayout page_;
  Flow flow_;
  std::vector<List> lists_;
  std::unordered_map<const GumboNode*, Intrinsic> intrinsics_;
  std::unordered_map<const GumboNode*, std::vector<HtmlCss::Declaration>> cascades_;
  std::unordered_map<const GumboNode*, int> linkIds_;
  std::size_t nodes_ = 0;
  std::size_t measured_ = 0;
  std::size_t textBytes_ = 0;
  int nextLink_ = 0;
};

}  // namespace

const HtmlTextRun* HtmlPageLayout::runAt(Point point) const {
  for (const HtmlTextRun& run : runs) {
    if (run.frame().contains(point)) return &run;
  }
  return nullptr;
}

HtmlPageLayout HtmlLayout::layOut(const GumboNode& document, const HtmlLayoutOptions& options) {
  if (document.type != GUMBO_NODE_DOCUMENT) return {};
  return Layouter(options).run(document);
}

Font HtmlLayout::fontOf(const HtmlTextStyle& style) {
  Font font{style.size, style.bold ? FontWeight::bold : FontWeight::regular};
  font.italic = style.italic;
  font.monospace = style.monospace;
  return font;
}

}  // namespace platform
