#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// A bound on how deep a page nests, found before the parser sees it. The parser's work for
// each tag grows with the depth of the elements still open, so a page nested without end
// would take it quadratic time; such a page is read only up to the tag that nests too deep.
namespace HtmlNesting {

// The length of the longest start of `html` in which no element nests deeper than
// `maxDepth`, counting the elements that nest when left open. Tags the parser closes by
// themselves (list items, paragraphs, cells) and empty elements do not count, so the estimate
// never cuts a page that nests shallowly but closes few of its tags.
std::size_t boundedPrefix(std::string_view html, int maxDepth);

}  // namespace HtmlNesting

}  // namespace platform
