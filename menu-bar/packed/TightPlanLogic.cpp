/*
 * Turns loosely bounded input, such as a setting, another application's frame or a request file's
 * text, into clamped values, yes-or-no answers and log text. The functions share no state and do
 * not call one another, so each can be used alone.
 */
#include "menu-bar/packed/TightPlanLogic.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"

#include <fmt/format.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace TightPlanLogic {

double capPt(std::int64_t setting) {
  // A setting of 0 gives 2 and one of 40 gives 16.
  return std::clamp(static_cast<double>(setting), kLeastCapPt, kMostCapPt);
}

bool usableForeignFrame(const platform::Rect& frame) {
  // The right edge is tested as well because a finite left edge and width can still add up to
  // infinity.
  const bool finite = std::isfinite(frame.minX()) && std::isfinite(frame.minY()) && std::isfinite(frame.width()) &&
                      std::isfinite(frame.height()) && std::isfinite(frame.maxX());
  return finite && frame.width() >= 1;
}

platform::Rect band(double regionMinX, const platform::Rect& displayBounds, double barHeight) {
  // On a display ending at 1440, a start of 900 gives a width of 540 and a start of 1500 gives 0.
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
  // An empty word matches nothing, not everything.
  if (word.empty()) return false;
  icu::UnicodeString haystack = icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString needle = icu::UnicodeString::fromUTF8(word);
  haystack.foldCase();
  needle.foldCase();
  return haystack.indexOf(needle) >= 0;
}

std::string requestWord(const std::string& text) {
  // Invalid text gives the same empty answer as blank text, so a caller cannot tell them apart.
  if (!UnicodeText::isValidUtf8(text)) return {};
  return TextTrim::whitespaceAndNewlines(text);
}

}  // namespace TightPlanLogic
