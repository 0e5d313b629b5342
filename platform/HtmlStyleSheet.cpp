#include "platform/HtmlStyleSheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <gumbo.h>
#include <utility>

namespace platform {
namespace {

// Style sheets inside media blocks inside media blocks are as deep as pages go.
constexpr int kMaxMediaNesting = 4;
// A selector longer than this is not a selector a mail page means.
constexpr std::size_t kMaxCompounds = 16;

bool isCssBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trimCss(std::string_view text) {
  while (!text.empty() && isCssBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isCssBlank(text.back())) text.remove_suffix(1);
  return text;
}

char lowerCssChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCss(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerCssChar(c);
  return out;
}

// The text without /* comments */.
std::string withoutComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 2;
      out += ' ';
      continue;
    }
    out += text[i++];
  }
  return out;
}

// The index just past the quoted string that starts at `i`.
std::size_t skipQuoted(std::string_view text, std::size_t i) {
  const char quote = text[i++];
  while (i < text.size() && text[i] != quote) i += text[i] == '\\' ? 2 : 1;
  return std::min(text.size(), i + 1);
}

// Splits at `separator` where it stands outside quotes, brackets and parentheses.
std::vector<std::string_view> splitTopLevel(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = skipQuoted(text, i);
      continue;
    }
    if (c == '(' || c == '[') ++depth;
    if ((c == ')' || c == ']') && depth > 0) --depth;
    if (c == separator && depth == 0) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  out.push_back(text.substr(start));
  return out;
}

// The index of the brace that closes the block opened just before `i`, or npos.
std::size_t closingBrace(std::string_view text, std::size_t i) {
  int depth = 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = skipQuoted(text, i);
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) return i;
    ++i;
  }
  return std::string_view::npos;
}

std::optional<double> cssNumber(std::string_view text) {
  text = trimCss(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

struct NamedColour {
  std::string_view name;
  int r, g, b;
};

constexpr std::array<NamedColour, 52> kNamedColours = {{
    {"black", 0, 0, 0},           {"white", 255, 255, 255},     {"red", 255, 0, 0},
    {"green", 0, 128, 0},         {"blue", 0, 0, 255},          {"yellow", 255, 255, 0},
    {"orange", 255, 165, 0},      {"purple", 128, 0, 128},      {"gray", 128, 128, 128},
    {"grey", 128, 128, 128},      {"silver", 192, 192, 192},    {"maroon", 128, 0, 0},
    {"navy", 0, 0, 128},          {"teal", 0, 128, 128},        {"olive", 128, 128, 0},
    {"lime", 0, 255, 0},          {"aqua", 0, 255, 255},        {"cyan", 0, 255, 255},
    {"fuchsia", 255, 0, 255},     {"magenta", 255, 0, 255},     {"pink", 255, 192, 203},
    {"brown", 165, 42, 42},       {"gold", 255, 215, 0},        {"whitesmoke", 245, 245, 245},
    {"gainsboro", 220, 220, 220}, {"lightgray", 211, 211, 211}, {"lightgrey", 211, 211, 211},
    {"darkgray", 169, 169, 169},  {"darkgrey", 169, 169, 169},  {"dimgray", 105, 105, 105},
    {"dimgrey", 105, 105, 105},   {"darkblue", 0, 0, 139},      {"darkred", 139, 0, 0},
    {"darkgreen", 0, 100, 0},     {"lightblue", 173, 216, 230}, {"steelblue", 70, 130, 180},
    {"royalblue", 65, 105, 225},  {"dodgerblue", 30, 144, 255}, {"crimson", 220, 20, 60},
    {"tomato", 255, 99, 71},      {"coral", 255, 127, 80},      {"indigo", 75, 0, 130},
    {"violet", 238, 130, 238},    {"beige", 245, 245, 220},     {"ivory", 255, 255, 240},
    {"snow", 255, 250, 250},      {"linen", 250, 240, 230},     {"lightyellow", 255, 255, 224},
    {"darkorange", 255, 140, 0},  {"orangered", 255, 69, 0},    {"slategray", 112, 128, 144},
    {"slategrey", 112, 128, 144},
}};

int cssHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lowerCssChar(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<Color> hexColour(std::string_view digits) {
  std::array<int, 8> d{};
  if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if ((d[i] = cssHexDigit(digits[i])) < 0) return std::nullopt;
  }
  if (digits.size() <= 4) {
    const double alpha = digits.size() == 4 ? d[3] * 17 / 255.0 : 1;
    return Color::rgb(d[0] * 17, d[1] * 17, d[2] * 17, alpha);
  }
  const double alpha = digits.size() == 8 ? (d[6] * 16 + d[7]) / 255.0 : 1;
  return Color::rgb(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5], alpha);
}

std::optional<Color> functionalColour(std::string_view inside) {
  std::vector<double> parts;
  std::string_view rest = inside;
  while (!rest.empty() && parts.size() < 4) {
    const std::size_t end = rest.find_first_of(", /\t");
    const std::string_view piece = trimCss(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (piece.empty()) continue;
    const bool percent = piece.ends_with('%');
    const auto value = cssNumber(percent ? piece.substr(0, piece.size() - 1) : piece);
    if (!value) return std::nullopt;
    // Components in percent are of 255; an alpha in percent is of 1.
    const double scale = parts.size() == 3 ? (percent ? 0.01 : 1) : (percent ? 2.55 : 1);
    parts.push_back(*value * scale);
  }
  if (parts.size() < 3) return std::nullopt;
  const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return Color::rgb(channel(parts[0]), channel(parts[1]), channel(parts[2]),
                    parts.size() > 3 ? std::clamp(parts[3], 0.0, 1.0) : 1.0);
}

}  // namespace

namespace HtmlCss {

std::vector<Declaration> parseDeclarations(std::string_view block) {
  std::vector<Declaration> out;
  const std::string clean = withoutComments(block);
  for (std::string_view piece : splitTopLevel(clean, ';')) {
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    Declaration declaration;
    declaration.property = lowerCss(trimCss(piece.substr(0, colon)));
    std::string_view value = trimCss(piece.substr(colon + 1));
    const std::size_t bang = value.rfind('!');
    if (bang != std::string_view::npos && lowerCss(trimCss(value.substr(bang + 1))) == "important") {
      declaration.important = true;
      value = trimCss(value.substr(0, bang));
    }
    if (declaration.property.empty() || value.empty()) continue;
    declaration.value = std::string(value);
    out.push_back(std::move(declaration));
  }
  return out;
}

std::optional<Color> parseColor(std::string_view value) {
  const std::string text = lowerCss(trimCss(value));
  if (text.starts_with('#')) return hexColour(std::string_view(text).substr(1));
  if (text.starts_with("rgb(") || text.starts_with("rgba(")) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.find(')');
    if (close == std::string::npos || close < open) return std::nullopt;
    return functionalColour(std::string_view(text).substr(open + 1, close - open - 1));
  }
  if (text == "transparent") return Color::clear();
  for (const NamedColour& named : kNamedColours) {
    if (named.name == text) return Color::rgb(named.r, named.g, named.b);
  }
  // Old pages write bgcolor values without their "#".
  if (text.size() == 6 || text.size() == 3) return hexColour(text);
  return std::nullopt;
}

std::optional<Color> firstColor(std::string_view value) {
  for (std::string_view word : splitTopLevel(value, ' ')) {
    word = trimCss(word);
    if (word.empty() || lowerCss(word).starts_with("url(")) continue;
    if (const auto colour = parseColor(word)) return colour;
  }
  return std::nullopt;
}

std::optional<double> parseLength(std::string_view value, double fontSize, double percentOf) {
  const std::string text = lowerCss(trimCss(value));
  std::string_view digits = text;
  double scale = 1;
  if (digits.ends_with("px")) {
    digits.remove_suffix(2);
  } else if (digits.ends_with("pt")) {
    digits.remove_suffix(2);
    scale = 4.0 / 3.0;
  } else if (digits.ends_with("rem")) {
    digits.remove_suffix(3);
    scale = 16;
  } else if (digits.ends_with("em")) {
    digits.remove_suffix(2);
    scale = fontSize;
  } else if (digits.ends_with('%')) {
    digits.remove_suffix(1);
    scale = percentOf / 100;
  }
  const auto amount = cssNumber(digits);
  if (!amount) return std::nullopt;
  return *amount * scale;
}

}  // namespace HtmlCss

void HtmlStyleSheet::add(std::string_view css, bool dark) {
  const std::string clean = withoutComments(css.substr(0, kMaxSheetBytes));
  addRules(clean, dark, 0);
}

void HtmlStyleSheet::addRules(std::string_view css, bool dark, int nesting) {
  std::size_t i = 0;
  while (i < css.size() && rules_.size() < kMaxRules) {
    while (i < css.size() && isCssBlank(css[i])) ++i;
    if (i >= css.size()) break;
    std::size_t open = i;
    while (open < css.size() && css[open] != '{' && css[open] != ';' && css[open] != '}') {
      open = css[open] == '"' || css[open] == '\'' ? skipQuoted(css, open) : open + 1;
    }
    if (open >= css.size()) break;
    const std::string_view prelude = trimCss(css.substr(i, open - i));
    if (css[open] != '{') {  // an at-rule without a block, or a stray brace
      i = open + 1;
      continue;
    }
    const std::size_t close = closingBrace(css, open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view body = css.substr(open + 1, close - open - 1);
    i = close + 1;
    if (prelude.starts_with('@')) {
      std::string condition = lowerCss(prelude);
      std::erase_if(condition, isCssBlank);
      if (!condition.starts_with("@media") || nesting >= kMaxMediaNesting) continue;
      condition.erase(0, 6);
      const bool wantsDark = condition.find("prefers-color-scheme:dark") != std::string::npos;
      const bool wantsLight = condition.find("prefers-color-scheme:light") != std::string::npos;
      const bool other = condition.starts_with("not") || condition.find("print") != std::string::npos ||
                         condition.find("width") != std::string::npos ||
                         condition.find("height") != std::string::npos ||
                         condition.find("resolution") != std::string::npos ||
                         condition.find("orientation") != std::string::npos;
      if (!other && !(wantsDark && !dark) && !(wantsLight && dark)) addRules(body, dark, nesting + 1);
      continue;
    }
    Rule rule;
    for (std::string_view text : splitTopLevel(prelude, ',')) {
      if (auto selector = parseSelector(trimCss(text))) rule.selectors.push_back(std::move(*selector));
    }
    if (rule.selectors.empty()) continue;
    rule.declarations = HtmlCss::parseDeclarations(body);
    if (!rule.declarations.empty()) rules_.push_back(std::move(rule));
  }
}

std::optional<HtmlStyleSheet::Selector> HtmlStyleSheet::parseSelector(std::string_view text) {
  Selector selector;
  std::size_t i = 0;
  const auto identEnd = [&text](std::size_t from) {
    while (from < text.size()) {
      const char c = text[from];
      const bool ident = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || static_cast<unsigned char>(c) >= 0x80;
      if (!ident) break;
      ++from;
    }
    return from;
  };
  // One simple test at `i`; false when the text holds something this sheet does not read.
  const auto readTest = [&](Test& test) -> bool {
    const char c = text[i];
    if (c == '*') {
      ++i;
      test.kind = Test::Kind::universal;
      return true;
    }
    if (c == '#' || c == '.') {
      const std::size_t end = identEnd(i + 1);
      if (end == i + 1) return false;
      test.kind = c == '#' ? Test::Kind::id : Test::Kind::cls;
      test.name = std::string(text.substr(i + 1, end - i - 1));
      i = end;
      return true;
    }
    if (c == '[') {
      const std::size_t close = text.find(']', i);
      if (close == std::string_view::npos) return false;
      std::string_view inside = trimCss(text.substr(i + 1, close - i - 1));
      // A closing bracket inside a quoted value: find the real end.
      std::size_t end = close;
      if (const std::size_t quote = inside.find_first_of("\"'"); quote != std::string_view::npos) {
        const std::size_t afterQuote = skipQuoted(text, static_cast<std::size_t>(inside.data() - text.data()) + quote);
        end = text.find(']', afterQuote);
        if (end == std::string_view::npos) return false;
        inside = trimCss(text.substr(i + 1, end - i - 1));
      }
      i = end + 1;
      const std::size_t op = inside.find_first_of("=*^$~|");
      test.name = lowerCss(trimCss(inside.substr(0, op)));
      if (test.name.empty()) return false;
      if (op == std::string_view::npos) {
        test.kind = Test::Kind::attrExists;
        return true;
      }
      std::size_t valueStart = op + 1;
      switch (inside[op]) {
        case '=': test.kind = Test::Kind::attrEquals; break;
        case '*': test.kind = Test::Kind::attrContains; ++valueStart; break;
        case '^': test.kind = Test::Kind::attrPrefix; ++valueStart; break;
        case '$': test.kind = Test::Kind::attrSuffix; ++valueStart; break;
        case '~': test.kind = Test::Kind::attrWord; ++valueStart; break;
        default: return false;
      }
      if (valueStart > inside.size() || inside[valueStart - 1] != '=') return false;
      std::string_view value = trimCss(inside.substr(valueStart));
      std::string_view flags;
      if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
        const std::size_t after = skipQuoted(value, 0);
        flags = trimCss(value.substr(after));
        value = value.substr(1, after >= 2 ? after - 2 : 0);
      } else if (const std::size_t blank = value.find(' '); blank != std::string_view::npos) {
        flags = trimCss(value.substr(blank));
        value = value.substr(0, blank);
      }
      if (!flags.empty() && flags != "i" && flags != "I" && flags != "s" && flags != "S") return false;
      test.ignoreCase = flags == "i" || flags == "I";
      test.value = test.ignoreCase ? lowerCss(value) : std::string(value);
      return true;
    }
    if (c == ':') {
      const std::size_t end = identEnd(i + 1);
      const std::string name = lowerCss(text.substr(i + 1, end - i - 1));
      i = end;
      if (name == "root") {
        test.kind = Test::Kind::root;
        return true;
      }
      if (name == "link" || name == "any-link") {
        test.kind = Test::Kind::attrExists;
        test.name = "href";
        return true;
      }
      return false;  // states, structural tests and pseudo-elements
    }
    const std::size_t end = identEnd(i);
    if (end == i) return false;
    test.kind = Test::Kind::tag;
    test.name = lowerCss(text.substr(i, end - i));
    i = end;
    return true;
  };

  while (i < text.size()) {
    if (selector.parts.size() >= kMaxCompounds) return std::nullopt;
    Compound compound;
    while (i < text.size() && !isCssBlank(text[i])) {
      Test test;
      if (text.compare(i, 5, ":not(") == 0 || text.compare(i, 5, ":NOT(") == 0) {
        i += 5;
        while (i < text.size() && isCssBlank(text[i])) ++i;
        if (i >= text.size() || !readTest(test)) return std::nullopt;
        while (i < text.size() && isCssBlank(text[i])) ++i;
        if (i >= text.size() || text[i] != ')') return std::nullopt;
        ++i;
        test.negated = true;
      } else if (text[i] == '>' || text[i] == '+' || text[i] == '~' || !readTest(test)) {
        return std::nullopt;
      }
      switch (test.kind) {
        case Test::Kind::universal: break;
        case Test::Kind::tag: selector.specificity += 1; break;
        case Test::Kind::id: selector.specificity += 10000; break;
        default: selector.specificity += 100; break;
      }
      compound.tests.push_back(std::move(test));
    }
    while (i < text.size() && isCssBlank(text[i])) ++i;
    if (!compound.tests.empty()) selector.parts.push_back(std::move(compound));
  }
  if (selector.parts.empty()) return std::nullopt;
  return selector;
}

bool HtmlStyleSheet::matches(const Test& test, const GumboNode& element) {
  const GumboElement& e = element.v.element;
  const auto attribute = [&e](const std::string& name) -> const char* {
    const GumboAttribute* found = gumbo_get_attribute(&e.attributes, name.c_str());
    return found ? found->value : nullptr;
  };
  bool result = false;
  switch (test.kind) {
    case Test::Kind::universal:
      result = true;
      break;
    case Test::Kind::tag:
      result = e.tag != GUMBO_TAG_UNKNOWN && test.name == gumbo_normalized_tagname(e.tag);
      break;
    case Test::Kind::root:
      result = e.tag == GUMBO_TAG_HTML && element.parent && element.parent->type == GUMBO_NODE_DOCUMENT;
      break;
    case Test::Kind::id: {
      const char* id = attribute("id");
      result = id && test.name == id;
      break;
    }
    case Test::Kind::cls: {
      const char* classes = attribute("class");
      if (!classes) break;
      for (std::string_view word : splitTopLevel(classes, ' ')) {
        if (trimCss(word) == test.name) result = true;
      }
      break;
    }
    default: {
      const char* raw = attribute(test.name);
      if (!raw) break;
      const std::string value = test.ignoreCase ? lowerCss(raw) : std::string(raw);
      switch (test.kind) {
        case Test::Kind::attrExists: result = true; break;
        case Test::Kind::attrEquals: result = value == test.value; break;
        case Test::Kind::attrContains: result = !test.value.empty() && value.find(test.value) != std::string::npos; break;
        case Test::Kind::attrPrefix: result = !test.value.empty() && value.starts_with(test.value); break;
        case Test::Kind::attrSuffix: result = !test.value.empty() && value.ends_with(test.value); break;
        case Test::Kind::attrWord:
          for (std::string_view word : splitTopLevel(value, ' ')) {
            if (trimCss(word) == test.value) result = true;
          }
          break;
        default: break;
      }
    }
  }
  return result != test.negated;
}

bool HtmlStyleSheet::matches(const Compound& compound, const GumboNode& element) {
  return std::ranges::all_of(compound.tests, [&element](const Test& test) { return matches(test, element); });
}

bool HtmlStyleSheet::matches(const Selector& selector, const GumboNode& element) {
  if (!matches(selector.parts.back(), element)) return false;
  // Descendant combinators only, so matching each earlier part at the nearest ancestor that
  // takes it is as good as any other choice.
  const GumboNode* ancestor = element.parent;
  for (std::size_t k = selector.parts.size() - 1; k-- > 0;) {
    while (ancestor && ancestor->type == GUMBO_NODE_ELEMENT && !matches(selector.parts[k], *ancestor)) {
      ancestor = ancestor->parent;
    }
    if (!ancestor || ancestor->type != GUMBO_NODE_ELEMENT) return false;
    ancestor = ancestor->parent;
  }
  return true;
}

std::vector<HtmlCss::Declaration> HtmlStyleSheet::cascade(const GumboNode& element) const {
  struct Entry {
    bool important;
    int specificity;
    const HtmlCss::Declaration* declaration;
  };
  std::vector<Entry> entries;
  for (const Rule& rule : rules_) {
    int best = -1;
    for (const Selector& selector : rule.selectors) {
      if (selector.specificity > best && matches(selector, element)) best = selector.specificity;
    }
    if (best < 0) continue;
    for (const HtmlCss::Declaration& declaration : rule.declarations) {
      entries.push_back({declaration.important, best, &declaration});
    }
  }
  std::vector<HtmlCss::Declaration> inlineStyle;
  if (const GumboAttribute* style = gumbo_get_attribute(&element.v.element.attributes, "style")) {
    inlineStyle = HtmlCss::parseDeclarations(std::string_view(style->value).substr(0, kMaxSheetBytes));
  }
  // A style attribute outranks every selector.
  constexpr int kInlineSpecificity = 1 << 24;
  for (const HtmlCss::Declaration& declaration : inlineStyle) {
    entries.push_back({declaration.important, kInlineSpecificity, &declaration});
  }
  std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) {
    return std::pair(a.important, a.specificity) < std::pair(b.important, b.specificity);
  });
  std::vector<HtmlCss::Declaration> out;
  out.reserve(entries.size());
  for (const Entry& entry : entries) out.push_back(*entry.declaration);
  return out;
}

}  // namespace platform
