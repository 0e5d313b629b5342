#include "clipboard/ClipboardMerge.h"

#include "app/TextTrim.h"

namespace {

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

std::string withoutEdgeLineBreaks(const std::string& text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && isLineBreak(text[start])) ++start;
  while (end > start && isLineBreak(text[end - 1])) --end;
  return text.substr(start, end - start);
}

}  // namespace

std::string ClipboardMerge::mergedText(const std::vector<std::string>& texts, const std::string& separator) {
  std::string merged;
  bool first = true;
  for (const std::string& text : texts) {
    std::string kept = withoutEdgeLineBreaks(text);
    if (TextTrim::whitespaceAndNewlines(kept).empty()) continue;
    if (!first) merged += separator;
    merged += kept;
    first = false;
  }
  return merged;
}
