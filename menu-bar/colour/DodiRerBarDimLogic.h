#pragma once

#include "platform/Image.h"
#include "platform/Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The rules of the cover's bright, dimmed and revealed-desktop pictures and of its colour
// re-shoots: which bar the system draws dimmed, which picture variant a bar wants, whether the
// grey inactive bar darkens the photo, where recolouring starts, and when a changed desktop
// reveal calls for a new photo. Keeps no state.
namespace DodiRerBarDimLogic {

struct Prediction {
  std::uint32_t id = 0;
  platform::Date until = 0;
};

// What decides whether a screen's bar is dimmed now.
struct DimFacts {
  std::size_t screens = 0;
  std::optional<std::uint32_t> screen;   // the screen's display id
  std::optional<Prediction> prediction;  // after a click on another display
  platform::Date now = 0;
  std::optional<std::uint32_t> activeBar;   // the window server's active-bar display
  std::optional<bool> buttonsOnThisScreen;  // none: no answer where our buttons are
};
[[nodiscard]] bool dimmed(const DimFacts& facts);

enum class Variant { shownDimRevealed, dimRevealed, shownDim, dim, shownRevealed, revealed, base };
// The pictures tried for a bar, first present wins.
[[nodiscard]] std::vector<Variant> variantsTried(bool dimmed, bool revealedWanted);

// Whether the grey inactive bar darkens the photo: red and blue each at least 13 darker.
[[nodiscard]] bool greyBarDarkens(const std::vector<int>& photo, const std::vector<int>& bar);

// Pixels per point of a picture `pixels` wide shown `points` wide; within 0.02 of a whole
// number it is that number.
[[nodiscard]] double snappedScale(int pixels, double points);
// The first pixel column recoloured: 8 pt right of the panel's left edge, or of the free area
// right of the notch when that starts further right.
[[nodiscard]] int recolourFromX(double panelMinX, double panelWidth, int pictureWidth,
                                std::optional<double> notchRightEdge);

// A photo of the bar brought to a picture of `width` x `height` pixels: drawn into the band of
// `bandRows` rows that starts `topRow` rows down, its top row repeated above the band and its
// bottom row below; none when nothing fits.
[[nodiscard]] platform::ImageRef plainPicture(const platform::Image& photo, int width, int height, int topRow,
                                              int bandRows);

// "<id or ?>/<dark|light>/<true|false>".
[[nodiscard]] std::string revealKey(std::optional<std::uint32_t> id, bool dark, bool grey);

// Whether two moments lie within 0.8 s of each other, the time a reveal takes to settle.
[[nodiscard]] bool withinRevealSettle(platform::Date a, platform::Date b);
// After the desktop was revealed (or came back) at `changedAt`: whether the cover's colours
// must be taken again.
[[nodiscard]] bool reshootAfterReveal(bool revealedNow, bool shotRevealed, platform::Date shotAt,
                                      platform::Date changedAt, bool revealLookKnown);
// Whether a shield backdrop stays for the reveal state it stands for after a change now.
[[nodiscard]] bool backdropStays(bool shotRevealed, platform::Date shotAt, bool standsForRevealed, platform::Date now);

}  // namespace DodiRerBarDimLogic
