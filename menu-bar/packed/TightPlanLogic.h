#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

// Pure decisions of the packed cover's request: the gap cap, which foreign frames are believed,
// the covered band, and how numbers and ids are written into the log.
namespace TightPlanLogic {

inline constexpr double kLeastCapPt = 2;
inline constexpr double kMostCapPt = 16;

// The gap-cap setting as points, held to 2…16.
[[nodiscard]] double capPt(std::int64_t setting);
// Another application's frame is outside input: only a finite frame at least 1 pt wide counts.
[[nodiscard]] bool usableForeignFrame(const platform::Rect& frame);
// The stretch the packed cover may cover: from `regionMinX` to the display's right edge (never
// negative), at the display's top, one bar high.
[[nodiscard]] platform::Rect band(double regionMinX, const platform::Rect& displayBounds, double barHeight);
// A double as the log writes it: "812.0", "0.25", "1e+20".
[[nodiscard]] std::string number(double value);
// ["o0", "o1"]
[[nodiscard]] std::string quotedIds(const std::vector<std::string>& ids);
// Whether `text` holds `word`, ignoring case the way the user's language folds it.
[[nodiscard]] bool containsIgnoringCase(const std::string& text, const std::string& word);
// The test word of a request file's text: trimmed of white space and line breaks; empty when the
// text is blank or not UTF-8.
[[nodiscard]] std::string requestWord(const std::string& text);

}  // namespace TightPlanLogic
