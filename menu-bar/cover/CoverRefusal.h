#pragma once

#include <string>
#include <vector>

// A covered stretch of the bar, in global points.
struct CoverRegion {
  double minX = 0;
  double maxX = 0;
  double bandPt = 0;
  friend bool operator==(const CoverRegion&, const CoverRegion&) = default;
};

// Why the empty-bar picture can't be made exactly.
struct CoverFillGap {
  enum class Kind {
    barHeightNotMeasured,
    lightModeNotMeasuredAtBarHeight,
    notTwoX,
    noWallpaperSource,
    reducedTransparency,
    increasedContrast,
    multipleSpacesInStore,
  };
  Kind kind = Kind::barHeightNotMeasured;
  double value = 0;         // height in points, or the scale
  std::string description;  // the wallpaper, for noWallpaperSource

  static CoverFillGap barHeightNotMeasured(double height) { return {Kind::barHeightNotMeasured, height, {}}; }
  static CoverFillGap lightModeNotMeasuredAtBarHeight(double height) {
    return {Kind::lightModeNotMeasuredAtBarHeight, height, {}};
  }
  static CoverFillGap notTwoX(double scale) { return {Kind::notTwoX, scale, {}}; }
  static CoverFillGap noWallpaperSource(std::string description) {
    return {Kind::noWallpaperSource, 0, std::move(description)};
  }
  static CoverFillGap reducedTransparency() { return {Kind::reducedTransparency, 0, {}}; }
  static CoverFillGap increasedContrast() { return {Kind::increasedContrast, 0, {}}; }
  static CoverFillGap multipleSpacesInStore() { return {Kind::multipleSpacesInStore, 0, {}}; }

  // How the diagnostics log names it: the case, with its payload in parentheses: notTwoX(3.0).
  std::string printed() const;

  friend bool operator==(const CoverFillGap&, const CoverFillGap&) = default;
};

// Why the cover declined; it draws nothing rather than something wrong.
struct CoverRefusal {
  enum class Kind { regionTooNarrow, essentialInside, fill, notNotched, ownFramesUnreadable, barNotOnScreen };
  Kind kind = Kind::barNotOnScreen;
  double width = 0;                // regionTooNarrow
  std::vector<std::string> names;  // essentialInside
  CoverFillGap gap;                // fill

  static CoverRefusal regionTooNarrow(double width) { return {Kind::regionTooNarrow, width, {}, {}}; }
  static CoverRefusal essentialInside(std::vector<std::string> names) {
    return {Kind::essentialInside, 0, std::move(names), {}};
  }
  static CoverRefusal fill(CoverFillGap gap) { return {Kind::fill, 0, {}, std::move(gap)}; }
  static CoverRefusal notNotched() { return {Kind::notNotched, 0, {}, {}}; }
  static CoverRefusal ownFramesUnreadable() { return {Kind::ownFramesUnreadable, 0, {}, {}}; }
  static CoverRefusal barNotOnScreen() { return {Kind::barNotOnScreen, 0, {}, {}}; }

  // How the diagnostics log names it: the case, with its payload in parentheses:
  // essentialInside(["Clock"]), fill(barHeightNotMeasured(36.0)).
  std::string printed() const;

  friend bool operator==(const CoverRefusal&, const CoverRefusal&) = default;
};

[[nodiscard]] std::string coverRefusalText(const CoverRefusal& refusal);
[[nodiscard]] std::string coverFillGapText(const CoverFillGap& gap);
// "A", "A and B", "A, B and C".
[[nodiscard]] std::string listPhraseForCover(const std::vector<std::string>& names);
