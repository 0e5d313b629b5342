#include "clipboard/ClipboardTransform.h"

std::string_view label(ClipboardTransform transform) {
  switch (transform) {
    case ClipboardTransform::trim: return "Trim Whitespace";
    case ClipboardTransform::stripLineBreaks: return "Strip Line Breaks";
    case ClipboardTransform::collapseSpaces: return "Collapse Spaces";
    case ClipboardTransform::removeDiacritics: return "Remove Accents";
    case ClipboardTransform::upper: return "UPPERCASE";
    case ClipboardTransform::lower: return "lowercase";
    case ClipboardTransform::title: return "Title Case";
    case ClipboardTransform::sentence: return "Sentence case";
    case ClipboardTransform::swapCase: return "tOGGLE cASE";
    case ClipboardTransform::snake: return "snake_case";
    case ClipboardTransform::kebab: return "kebab-case";
    case ClipboardTransform::camel: return "camelCase";
    case ClipboardTransform::pascal: return "PascalCase";
    case ClipboardTransform::constant: return "CONSTANT_CASE";
    case ClipboardTransform::dot: return "dot.case";
    case ClipboardTransform::urlEncode: return "URL Encode";
    case ClipboardTransform::urlDecode: return "URL Decode";
    case ClipboardTransform::slug: return "Slug";
    case ClipboardTransform::base64Encode: return "Base64 Encode";
    case ClipboardTransform::base64Decode: return "Base64 Decode";
    case ClipboardTransform::htmlEncode: return "HTML Encode";
    case ClipboardTransform::htmlDecode: return "HTML Decode";
    case ClipboardTransform::sortLines: return "Sort Lines";
    case ClipboardTransform::reverseLines: return "Reverse Lines";
    case ClipboardTransform::uniqueLines: return "Unique Lines";
    case ClipboardTransform::jsonEscape: return "JSON Escape";
    case ClipboardTransform::jsonUnescape: return "JSON Unescape";
    case ClipboardTransform::rot13: return "ROT13";
    case ClipboardTransform::reverseText: return "Reverse Text";
  }
  return {};
}

std::vector<ClipboardTransform> visibleOrdered(const std::set<std::string>& enabled) {
  std::vector<ClipboardTransform> out;
  for (const auto& [transform, raw] : RawValues<ClipboardTransform>::cases) {
    if (enabled.contains(std::string(raw))) out.push_back(transform);
  }
  return out;
}
