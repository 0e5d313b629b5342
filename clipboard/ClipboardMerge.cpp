#include "clipboard/ClipboardMerge.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"

namespace {

// Every character that breaks a line (line feed to carriage return, next line, the line and
// paragraph separators): the white space that is not horizontal.
bool isLineBreak(char32_t c) { return UnicodeText::isWhiteSpace(c) && !UnicodeText::isHorizontalWhiteSpace(c); }

std::string withoutEdgeLineBreaks(const std::string& text) {
  const std::u32string scalars = UnicodeText::scalars(text);
  std::size_t start = 0;
  std::size_t end = scalars.size();
  while (start < end && isLineBreak(scalars[start])) ++start;
  while (end > start && isLineBreak(scalars[end - 1])) --end;
  if (start == 0 && end == scalars.size()) return text;
  return UnicodeText::utf8(std::u32string_view(scalars).substr(start, end - start));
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
