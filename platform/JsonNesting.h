#pragma once

#include <string_view>

namespace platform {

// A look at JSON text before any parser sees it, so that nesting from outside cannot drive a
// recursive parse, conversion or dump past the stack. Real files nest a handful of levels.
namespace JsonNesting {
inline constexpr int kMaxDepth = 256;
// True when no array or object in `text` is nested deeper than `maxDepth` levels (brackets
// inside strings do not count). Says nothing else about whether the text is valid JSON.
bool isWithin(std::string_view text, int maxDepth = kMaxDepth);
}  // namespace JsonNesting

}  // namespace platform
