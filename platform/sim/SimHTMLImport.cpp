// The simulated rich-text importer: HTML read with gumbo into attributed text. It never loads
// anything: style sheets, scripts and links to other documents are skipped, and only pictures
// inlined as data addresses become attachments.
#include "platform/AttributedText.h"

#include "platform/Base64.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <gumbo.h>
#include <string>

namespace platform {

namespace {

// Walks the text one character at a time: the lead byte tells how many continuation bytes must
// follow, and each of those must have the form 10xxxxxx.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // Stops a sequence cut off at the end before the loop reads past the text. A two-byte lead as
    // the last of 5 bytes has i = 4, and 4 + 1 >= 5 refuses it.
    if (i + extra >= text.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Returns a view into the caller's text, so the result is valid only as long as that text.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Reads six digits with or without "#": "#ff8000" gives 255, 128, 0. Short forms such as "#fff"
// and colour names give none, and the callers then keep the colour they had.
std::optional<Color> parseHexColor(std::string_view text) {
  text = trim(text);
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  int parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, parts[i], 16);
    // from_chars stops quietly at the first character it can't use, so the end is checked as well.
    // Otherwise "1g" would pass as 1.
    if (error != std::errc{} || end != text.data() + 2 * i + 2) return std::nullopt;
  }
  return Color::rgb(parts[0], parts[1], parts[2]);
}

// "14px", "14pt" and "14" all give 14, with no conversion between the units. Other units, zero and
// negative sizes give none, so the inherited size stays.
std::optional<double> parsePixels(std::string_view text) {
  text = trim(text);
  if (text.ends_with("px") || text.ends_with("pt")) text.remove_suffix(2);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// The formatting in force at one point of the tree. Unset optionals mean the document said
// nothing, and no attribute is written for them.
struct Style {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  std::optional<Color> color;
  std::optional<double> size;
  std::optional<std::string> link;
  bool inListItem = false;
};

class Importer {
 public:
  AttributedString result;

  // Goes through the tree depth first and appends to the result in document order. The style is
  // taken by value, so what an element changes reaches its own descendants and is gone for its
  // siblings.
  void walk(const GumboNode* node, Style style) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
      text(node->v.text.text, style);
      return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) return;
    if (node->type == GUMBO_NODE_DOCUMENT) {
      children(&node->v.document.children, style);
      return;
    }
    const GumboElement& element = node->v.element;
    switch (element.tag) {
      case GUMBO_TAG_HEAD:
      case GUMBO_TAG_STYLE:
      case GUMBO_TAG_SCRIPT:
      case GUMBO_TAG_LINK:
      case GUMBO_TAG_META:
      case GUMBO_TAG_TITLE:
      case GUMBO_TAG_TEMPLATE:
      case GUMBO_TAG_IFRAME:
      case GUMBO_TAG_OBJECT:
      case GUMBO_TAG_EMBED:
        // Returning here drops the whole subtree, so the text inside a script or a title never
        // reaches the result.
        return;
      case GUMBO_TAG_BR:
        lineBreak(style);
        return;
      case GUMBO_TAG_IMG:
        image(element, style);
        return;
      case GUMBO_TAG_B:
      case GUMBO_TAG_STRONG:
        style.bold = true;
        break;
      case GUMBO_TAG_I:
      case GUMBO_TAG_EM:
        style.italic = true;
        break;
      case GUMBO_TAG_U:
        style.underline = true;
        break;
      case GUMBO_TAG_S:
      case GUMBO_TAG_STRIKE:
      case GUMBO_TAG_DEL:
        style.strikethrough = true;
        break;
      case GUMBO_TAG_A:
        // The address is copied into the style. An anchor without href keeps the link of an
        // enclosing one, if any.
        if (const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href")) style.link = href->value;
        break;
      case GUMBO_TAG_FONT:
        if (const GumboAttribute* color = gumbo_get_attribute(&element.attributes, "color")) {
          if (auto parsed = parseHexColor(color->value)) style.color = parsed;
        }
        if (const GumboAttribute* size = gumbo_get_attribute(&element.attributes, "size")) {
          static constexpr double kSizes[] = {10, 13, 16, 18, 24, 32, 48};
          int level = 0;
          const std::string_view value = trim(size->value);
          if (std::from_chars(value.data(), value.data() + value.size(), level).ec == std::errc{}) {
            // Levels outside 1 to 7 are pulled to the nearest end: 3 gives 16, and 9 counts as 7
            // and gives 48. A value that doesn't start with a number leaves the size alone.
            style.size = kSizes[std::clamp(level, 1, 7) - 1];
          }
        }
        break;
      case GUMBO_TAG_LI:
        style.inListItem = true;
        break;
      default:
        break;
    }
    // Applied after the tag's own effect, so the inline style wins: a b element with "font-weight:
    // normal" is not bold.
    if (const GumboAttribute* css = gumbo_get_attribute(&element.attributes, "style")) applyInlineStyle(css->value, style);
    const bool block = isBlock(element.tag);
    // A break is asked for on both sides, but startBlock adds one only when the line has text. Two
    // paragraphs "a" and "b" thus give "a", one break, "b" and one break, with no empty line
    // between.
    if (block) startBlock();
    children(&element.children, style);
    if (block) startBlock();
  }

 private:
  static bool isBlock(GumboTag tag) {
    switch (tag) {
      case GUMBO_TAG_DIV:
      case GUMBO_TAG_P:
      case GUMBO_TAG_LI:
      case GUMBO_TAG_UL:
      case GUMBO_TAG_OL:
      case GUMBO_TAG_H1:
      case GUMBO_TAG_H2:
      case GUMBO_TAG_H3:
      case GUMBO_TAG_BLOCKQUOTE:
      case GUMBO_TAG_TR:
        return true;
      default:
        return false;
    }
  }

  // Takes declarations from left to right, so a later one replaces an earlier one for the same
  // property. Unknown properties, and pieces without a colon, are skipped.
  static void applyInlineStyle(std::string_view css, Style& style) {
    while (!css.empty()) {
      const std::size_t semicolon = css.find(';');
      const std::string_view declaration = css.substr(0, semicolon);
      // After the last declaration find returns npos, and npos + 1 would wrap to 0 and start over
      // for ever. The empty view ends the loop instead.
      css = semicolon == std::string_view::npos ? std::string_view{} : css.substr(semicolon + 1);
      const std::size_t colon = declaration.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string property = lower(trim(declaration.substr(0, colon)));
      const std::string value = lower(trim(declaration.substr(colon + 1)));
      if (property == "color") {
        if (auto parsed = parseHexColor(value)) style.color = parsed;
      } else if (property == "font-size") {
        if (auto parsed = parsePixels(value)) style.size = parsed;
      } else if (property == "font-weight") {
        // Assigns rather than adds, so a weight not listed here turns off bold that came from an
        // enclosing element.
        style.bold = value == "bold" || value == "700" || value == "800" || value == "900";
      } else if (property == "font-style") {
        style.italic = value == "italic" || value == "oblique";
      } else if (property == "text-decoration") {
        // Lines are only added. "none" clears nothing, so an underline from an enclosing element
        // stays.
        if (value.find("underline") != std::string::npos) style.underline = true;
        if (value.find("line-through") != std::string::npos) style.strikethrough = true;
      }
    }
  }

  void children(const GumboVector* nodes, const Style& style) {
    for (unsigned i = 0; i < nodes->length; ++i) walk(static_cast<const GumboNode*>(nodes->data[i]), style);
  }

  static TextAttributes attributes(const Style& style) {
    TextAttributes a;
    // A font is written only when the document asked for something about it. Bold text without a
    // size gets 12, and plain text carries no font at all.
    if (style.bold || style.italic || style.size) a.font = TextFont{style.size.value_or(12), style.bold, style.italic};
    if (style.color) a.foregroundColor = TextColor::rgb(*style.color);
    if (style.underline) a.underlineStyle = 1;
    if (style.strikethrough) a.strikethroughStyle = 1;
    if (style.link) a.link = TextLink{TextLink::Kind::url, *style.link};
    // List items are marked by their paragraph style alone; no bullet or number is put into the
    // text.
    if (style.inListItem) a.paragraphStyle = ParagraphStyle{.hasTextLists = true, .headIndent = 36};
    return a;
  }

  bool atLineStart() const { return result.length() == 0 || result.string().back() == '\n'; }

  // HTML white space collapses to one space, and none at the start of a line.
  void text(std::string_view raw, const Style& style) {
    std::string collapsed;
    bool pendingSpace = false;
    const auto flushSpace = [&] {
      // Looks back into the text already imported, so spaces collapse across elements too: "a "
      // followed by " b" in a bold element gives "a b". The line-start test comes first, as it
      // keeps back() off an empty string.
      const bool afterText = !collapsed.empty() || (!atLineStart() && result.string().back() != ' ');
      if (pendingSpace && afterText) collapsed.push_back(' ');
      pendingSpace = false;
    };
    for (const char c : raw) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        pendingSpace = true;
        continue;
      }
      flushSpace();
      collapsed.push_back(c);
    }
    // White space at the end of a run is kept as one space, since the next run may continue the
    // same line.
    flushSpace();
    result.append(collapsed, attributes(style));
  }

  // Added even at the start of a line, unlike the break of a block, so two in a row leave an empty
  // line.
  void lineBreak(const Style& style) { result.append("\n", attributes(style)); }

  void startBlock() {
    if (!atLineStart()) result.append("\n", TextAttributes{});
  }

  void image(const GumboElement& element, const Style& style) {
    const GumboAttribute* source = gumbo_get_attribute(&element.attributes, "src");
    if (!source) return;
    const std::string_view src = trim(source->value);
    // The scheme is compared in lower case, so "DATA:" works too. Any other source is dropped and
    // leaves no trace in the text.
    if (!lower(src.substr(0, 5)).starts_with("data:")) return;
    const std::size_t comma = src.find(',');
    if (comma == std::string_view::npos) return;
    const std::string header = lower(src.substr(0, comma));
    // Cut from the original text and not from the lowered header, because base64 tells upper from
    // lower case.
    std::string contents(src.substr(comma + 1));
    if (header.ends_with(";base64")) {
      const auto bytes = base64Decode(contents);
      // A picture that can't be decoded is left out, and the import goes on.
      if (!bytes) return;
      contents.assign(bytes->begin(), bytes->end());
    }
    TextAttributes a = attributes(style);
    a.attachment = TextAttachment{nullptr, std::move(contents), Rect{}};
    result.append(kAttachmentCharacter, a);
  }
};

}  // namespace

// None means invalid UTF-8 or a failed parse; markup without any text gives an empty result
// instead.
std::optional<AttributedString> AttributedString::fromHTML(std::string_view html) {
  if (!isValidUtf8(html)) return std::nullopt;
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  if (!output) return std::nullopt;
  Importer importer;
  importer.walk(output->document, Style{});
  // The tree belongs to gumbo and must be released with the same options it was parsed with. The
  // walk is finished by then, and nothing after this line reads the tree.
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  AttributedString result = std::move(importer.result);
  // The closing block of the document leaves a line break that is no line of the text.
  if (result.length() > 0 && result.string().back() == '\n') {
    // Just one break is taken off, so a text ending in two line breaks keeps the first.
    result.replace(TextRange{result.length() - 1, 1}, AttributedString{});
  }
  return result;
}

}  // namespace platform
