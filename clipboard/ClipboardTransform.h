#pragma once

#include "app/RawValue.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

// The text transforms the clipboard offers for pasting a text entry in another form. The raw
// value is the stable identifier stored in "settings.clipboardEnabledTransforms".
enum class ClipboardTransform {
  trim,
  stripLineBreaks,
  collapseSpaces,
  removeDiacritics,
  upper,
  lower,
  title,
  sentence,
  swapCase,
  snake,
  kebab,
  camel,
  pascal,
  constant,
  dot,
  urlEncode,
  urlDecode,
  slug,
  base64Encode,
  base64Decode,
  htmlEncode,
  htmlDecode,
  sortLines,
  reverseLines,
  uniqueLines,
  jsonEscape,
  jsonUnescape,
  rot13,
  reverseText,
};

template <>
struct RawValues<ClipboardTransform> {
  static constexpr RawValueTable<ClipboardTransform, 29> cases{{
      {ClipboardTransform::trim, "trim"},
      {ClipboardTransform::stripLineBreaks, "stripLineBreaks"},
      {ClipboardTransform::collapseSpaces, "collapseSpaces"},
      {ClipboardTransform::removeDiacritics, "removeDiacritics"},
      {ClipboardTransform::upper, "upper"},
      {ClipboardTransform::lower, "lower"},
      {ClipboardTransform::title, "title"},
      {ClipboardTransform::sentence, "sentence"},
      {ClipboardTransform::swapCase, "swapCase"},
      {ClipboardTransform::snake, "snake"},
      {ClipboardTransform::kebab, "kebab"},
      {ClipboardTransform::camel, "camel"},
      {ClipboardTransform::pascal, "pascal"},
      {ClipboardTransform::constant, "constant"},
      {ClipboardTransform::dot, "dot"},
      {ClipboardTransform::urlEncode, "urlEncode"},
      {ClipboardTransform::urlDecode, "urlDecode"},
      {ClipboardTransform::slug, "slug"},
      {ClipboardTransform::base64Encode, "base64Encode"},
      {ClipboardTransform::base64Decode, "base64Decode"},
      {ClipboardTransform::htmlEncode, "htmlEncode"},
      {ClipboardTransform::htmlDecode, "htmlDecode"},
      {ClipboardTransform::sortLines, "sortLines"},
      {ClipboardTransform::reverseLines, "reverseLines"},
      {ClipboardTransform::uniqueLines, "uniqueLines"},
      {ClipboardTransform::jsonEscape, "jsonEscape"},
      {ClipboardTransform::jsonUnescape, "jsonUnescape"},
      {ClipboardTransform::rot13, "rot13"},
      {ClipboardTransform::reverseText, "reverseText"},
  }};
};

// The name the Paste As menu and the settings window show.
std::string_view label(ClipboardTransform transform);

// The text in the transform's form. Never fails: a transform that cannot apply (no words, a
// bad escape, text that is not base64 of UTF-8) gives the text back unchanged, and an entity
// or escape that cannot be decoded stays as written.
std::string applyTo(ClipboardTransform transform, std::string_view text);

// The transforms whose raw values are in `enabled`, in case order; other names are ignored.
std::vector<ClipboardTransform> visibleOrdered(const std::set<std::string>& enabled);
