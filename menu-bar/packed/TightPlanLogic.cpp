#include "menu-bar/packed/TightPlanLogic.h"

#include "app/TextTrim.h"

#include <fmt/format.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace TightPlanLogic {

double capPt(std::int64_t setting) {
  return std::clamp(static_cast<double>(setting), kLeastCapPt, kMostCapPt);
}

bool usableForeignFrame(const platform::Rect& frame) {
  const bool finite = std::isfinite(frame.minX()) && std::isfinite(frame.minY()) && std::isfinite(frame.width()) &&
                      std::isfinite(frame.height()) && std::isfinite(frame.maxX());
  return finite && frame.width() >= 1;
}

platform::Rect band(double regionMinX, const platform::Rect& displayBounds, double barHeight) {
  return platform::Rect::make(regionMinX, displayBounds.minY(), std::max(0.0, displayBounds.maxX() - regionMinX),
                              barHeight);
}

std::string number(double value) {
  // Whole numbers keep one decimal so the log reads the same as before ("812.0"); the rest is the
  // shortest text that reads back as the same double.
  if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e16) return fmt::format("{:.1f}", value);
  return fmt::format("{}", value);
}

std::string quotedIds(const std::vector<std::string>& ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? ", \"" : "\"") + ids[i] + "\"";
  return out + "]";
}

bool containsIgnoringCase(const std::string& text, const std::string& word) {
  if (word.empty()) return false;
  icu::UnicodeString haystack = icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString needle = icu::UnicodeString::fromUTF8(word);
  haystack.foldCase();
  needle.foldCase();
  return haystack.indexOf(needle) >= 0;
}

std::string requestWord(const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) return {};  // not UTF-8 text
  }
  return TextTrim::whitespaceAndNewlines(text);
}

}  // namespace TightPlanLogic
