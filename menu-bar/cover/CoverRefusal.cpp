/*
 * Turns refusals and fill gaps into two kinds of text: sentences for the user and short case names
 * for the log. A refusal of kind fill hands its gap to the matching gap function in both forms, so
 * a gap is worded in one place. Only the payload that belongs to the kind is read; the other
 * fields keep their defaults.
 */
#include "menu-bar/cover/CoverRefusal.h"

#include "menu-bar/manager/PrintedPayload.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace {

// Shortest form that reads back the same, in plain decimal digits (never an exponent).
std::string scaleText(double scale) {
  // Fixed form can be long: the largest doubles take 309 digits and the tiniest over 320
  // characters, so 400 holds any value.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, scale, std::chars_format::fixed);
  if (result.ec != std::errc{}) return "0.0";
  std::string text(buffer, result.ptr);
  // A whole number gets a decimal, so 2 reads "2.0" while 1.5 stays. The n catches "nan" and
  // "inf", which must not gain one.
  if (text.find_first_of(".n") == std::string::npos) text += ".0";
  return text;
}

// Upper-cases the first character, not only ASCII: item names come from any application.
std::string upperFirst(const std::string& text) {
  if (text.empty()) return text;
  int32_t offset = 0;
  UChar32 first = 0;
  // Reads one code point and moves offset past its bytes. A UTF-8 character takes at most 4 bytes,
  // so looking at 8 is enough and keeps the length well inside int32_t.
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset,
          static_cast<int32_t>(std::min<std::size_t>(text.size(), 8)), first);
  // Ill-formed UTF-8 gives a negative code point; the name is then shown as it came.
  if (first < 0) return text;
  std::string upper;
  // The capital may take more bytes or letters than the original, so the rest is cut at offset,
  // which counts source bytes: for "éclair" that is 2, giving "É" + "clair".
  icu::UnicodeString(first).toUpper().toUTF8String(upper);
  return upper + text.substr(static_cast<std::size_t>(offset));
}

}  // namespace

std::string coverFillGapText(const CoverFillGap& gap) {
  using Kind = CoverFillGap::Kind;
  switch (gap.kind) {
    case Kind::barHeightNotMeasured:
      return "Quorvel could not hide the icons on this menu bar this time.  Click the \u2039 and choose Hide Icons to "
             "try again.";
    case Kind::lightModeNotMeasuredAtBarHeight:
      return "Quorvel can only match a light menu bar of this size from a picture of it.  Turn on Tight Icon Spacing "
             "in Settings \u2192 Menu Bar so Quorvel can take one.";
    case Kind::notTwoX:
      return "This display runs at " + scaleText(gap.value) + "x, which Quorvel has not measured.";
    case Kind::noWallpaperSource:
      return "Quorvel cannot read the pixels of this wallpaper (" + gap.description +
             ") without Screen Recording, so it cannot match the bar exactly.";
    case Kind::reducedTransparency:
      return "Reduce Transparency changes how macOS draws the menu bar, and Quorvel has not measured it.";
    case Kind::increasedContrast:
      return "Increase Contrast changes how macOS draws the menu bar, and Quorvel has not measured it.";
    case Kind::multipleSpacesInStore:
      return "Your Spaces use different wallpapers, so Quorvel can't tell which one is showing.  Turn on Tight Icon "
             "Spacing in Settings \u2192 Menu Bar so Quorvel can take a picture of the bar instead.";
  }
  // Reached only by a kind outside the enum, since each named case returns above.
  return {};
}

std::string coverRefusalText(const CoverRefusal& refusal) {
  using Kind = CoverRefusal::Kind;
  switch (refusal.kind) {
    case Kind::regionTooNarrow: {
      // Clamp before converting: the width comes from outside measurements.
      const double rounded = std::isfinite(refusal.width) ? std::round(std::clamp(refusal.width, -1e9, 1e9)) : 0;
      // A stretch can be negative when the menus reach past our icons: -40 reads as 0 and 17.6 as
      // 18. A NaN or infinite width also reads as 0.
      const long long n = rounded < 0 ? 0 : static_cast<long long>(rounded);
      return "There is no room to hide anything: the stretch left of Quorvel's icons is " + std::to_string(n) +
             " pt wide.";
    }
    case Kind::essentialInside:
      // The capital goes on the joined phrase, so only the first name changes: "clock" and
      // "battery" become "Clock and battery".
      return upperFirst(listPhraseForCover(refusal.names)) +
             " sits between the notch and Quorvel's icons, and Quorvel never hides it.  Hold Command and drag "
             "Quorvel's icons to the left of it, then hide again.";
    case Kind::fill:
      return coverFillGapText(refusal.gap);
    case Kind::notNotched:
      return "Quorvel couldn't get a clean picture of the menu bar this time.  Click the \u2039 and choose Hide Icons "
             "to try again.";
    case Kind::ownFramesUnreadable:
      return "Quorvel could not read where its own icons are, so it left the bar alone.";
    case Kind::barNotOnScreen:
      return "The menu bar is not on screen right now.";
  }
  return {};
}

std::string listPhraseForCover(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names[0];
  std::string phrase;
  // Joins all but the last name with commas; the last follows "and". For A, B, C the loop leaves
  // "A, B" and the return adds " and C". The two early returns keep names.back() off an empty list
  // and "and" off a single name.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (i > 0) phrase += ", ";
    phrase += names[i];
  }
  return phrase + " and " + names.back();
}

// Log form: kinds with a payload print it in parentheses, the rest print the bare case name. Here
// value is a height for the two bar-height kinds and a scale for notTwoX.
std::string CoverFillGap::printed() const {
  switch (kind) {
    case Kind::barHeightNotMeasured: return "barHeightNotMeasured(" + PrintedPayload::measure(value) + ")";
    case Kind::lightModeNotMeasuredAtBarHeight:
      return "lightModeNotMeasuredAtBarHeight(" + PrintedPayload::measure(value) + ")";
    case Kind::notTwoX: return "notTwoX(" + PrintedPayload::measure(value) + ")";
    case Kind::noWallpaperSource: return "noWallpaperSource(" + PrintedPayload::quoted(description) + ")";
    case Kind::reducedTransparency: return "reducedTransparency";
    case Kind::increasedContrast: return "increasedContrast";
    case Kind::multipleSpacesInStore: return "multipleSpacesInStore";
  }
  return "barHeightNotMeasured";
}

std::string CoverRefusal::printed() const {
  switch (kind) {
    case Kind::regionTooNarrow: return "regionTooNarrow(" + PrintedPayload::measure(width) + ")";
    case Kind::essentialInside: return "essentialInside(" + PrintedPayload::names(names) + ")";
    // Nests the gap's own log form, so both the refusal and its cause can be read from one entry.
    case Kind::fill: return "fill(" + gap.printed() + ")";
    case Kind::notNotched: return "notNotched";
    case Kind::ownFramesUnreadable: return "ownFramesUnreadable";
    case Kind::barNotOnScreen: return "barNotOnScreen";
  }
  return "barNotOnScreen";
}
