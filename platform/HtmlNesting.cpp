#include "platform/HtmlNesting.h"

#include <array>
#include <string>

namespace platform {
namespace {

// Elements that never hold others, or that the next of their kind closes.
constexpr std::array<std::string_view, 26> kUncounted = {
    "area", "base", "br",  "col", "embed", "hr", "img",    "input",  "link",     "meta", "param", "source", "track",
    "wbr",  "p",    "li",  "dt",  "dd",    "tr", "td",     "th",     "option",   "tbody", "thead", "tfoot", "colgroup"};
// Elements whose content is text up to their end tag.
constexpr std::array<std::string_view, 6> kRawText = {"script", "style", "textarea", "title", "xmp", "plaintext"};

bool isTagNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

template <std::size_t N>
bool isListed(const std::array<std::string_view, N>& names, const std::string& name) {
  for (std::string_view candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

}  // namespace

std::size_t HtmlNesting::boundedPrefix(std::string_view html, int maxDepth) {
  int depth = 0;
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    const std::size_t tagStart = i;
    if (html.compare(i, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    const bool closing = i + 1 < html.size() && html[i + 1] == '/';
    std::size_t nameStart = i + (closing ? 2 : 1);
    std::size_t nameEnd = nameStart;
    while (nameEnd < html.size() && isTagNameChar(html[nameEnd])) ++nameEnd;
    if (nameEnd == nameStart) {
      ++i;
      continue;
    }
    std::string name(html.substr(nameStart, nameEnd - nameStart));
    for (char& c : name) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const std::size_t close = html.find('>', nameEnd);
    if (close == std::string_view::npos) break;
    i = close + 1;
    if (isListed(kUncounted, name)) continue;
    if (closing) {
      if (depth > 0) --depth;
      continue;
    }
    if (html[close - 1] == '/') continue;
    if (isListed(kRawText, name)) {
      const std::size_t end = html.find("</" + name, i);
      if (end == std::string_view::npos) break;
      i = end;
      continue;
    }
    if (++depth > maxDepth) return tagStart;
  }
  return html.size();
}

}  // namespace platform
