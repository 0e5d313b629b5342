#pragma once

#include "platform/Color.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GumboInternalNode;

namespace platform {

// The part of CSS a mail page needs for its colours and simple looks: declarations, colour
// values, lengths, and style sheets whose selectors are tags, classes, ids, attribute tests,
// :root, :not() of one simple test, and descendants. A selector with anything else (child or
// sibling combinators, hover and other states, pseudo-elements) never matches, so an unknown
// rule can only leave a look out, never apply one where it does not belong.
namespace HtmlCss {

struct Declaration {
  std::string property;  // lowercased
  std::string value;     // trimmed, without "!important"
  bool important = false;
};

// The declarations of a rule body or a style attribute, in order; broken ones are skipped.
std::vector<Declaration> parseDeclarations(std::string_view block);
// A colour value: hex (3, 4, 6 or 8 digits), rgb()/rgba() and the common names. "transparent"
// answers a clear colour; anything unknown answers nothing.
std::optional<Color> parseColor(std::string_view value);
// The first colour among the words of a value such as a `background` shorthand.
std::optional<Color> firstColor(std::string_view value);
// A length in px, pt, em, rem or % (of `percentOf`), or a bare number as px.
std::optional<double> parseLength(std::string_view value, double fontSize, double percentOf);

}  // namespace HtmlCss

// The rules of a page's style elements that apply in one colour scheme.
class HtmlStyleSheet {
 public:
  // A sheet bigger than this is read only this far: page CSS comes from outside.
  static constexpr std::size_t kMaxSheetBytes = 512 * 1024;
  // More rules than this are left out, so matching stays quick on every element.
  static constexpr std::size_t kMaxRules = 2000;

  // Adds the rules of one style element. `dark` picks which prefers-color-scheme blocks apply;
  // media blocks for print or for a viewport width are left out.
  void add(std::string_view css, bool dark);

  // Everything that applies to an element, the inline style attribute included, in cascade
  // order: a later declaration wins over an earlier one of the same property.
  std::vector<HtmlCss::Declaration> cascade(const GumboInternalNode& element) const;

  std::size_t ruleCount() const { return rules_.size(); }

 private:
  struct Test {
    enum class Kind { tag, universal, root, id, cls, attrExists, attrEquals, attrContains, attrPrefix, attrSuffix, attrWord };
    Kind kind = Kind::universal;
    std::string name;   // tag, id, class or attribute name, lowercased where HTML ignores case
    std::string value;  // for attribute tests
    bool ignoreCase = false;
    bool negated = false;
  };
  struct Compound {
    std::vector<Test> tests;
  };
  struct Selector {
    std::vector<Compound> parts;  // left to right; each part is a descendant of the one before
    int specificity = 0;
  };
  struct Rule {
    std::vector<Selector> selectors;
    std::vector<HtmlCss::Declaration> declarations;
  };

  void addRules(std::string_view css, bool dark, int nesting);
  static std::optional<Selector> parseSelector(std::string_view text);
  static bool matches(const Test& test, const GumboInternalNode& element);
  static bool matches(const Compound& compound, const GumboInternalNode& element);
  static bool matches(const Selector& selector, const GumboInternalNode& element);

  std::vector<Rule> rules_;
};

}  // namespace platform
