#pragma once

#include "menu-bar/away/DodiRerForeignRedraw.h"
#include "platform/Image.h"

#include <cstdint>
#include <optional>
#include <vector>

// The pixel work of redrawing one of our own icons inside the packed photo while our icons are
// on another display's bar: finding the old drawing near where it should be, and the edited
// photo with the content left of the icon moved by the change of its width. Pure; pictures
// are RGBA rows from the top, premultiplied.
namespace DodiRerOwnRedrawMath {

using Pixels = DodiRerForeignRedraw::Pixels;

[[nodiscard]] bool wellFormed(const Pixels& p);

struct Found {
  int x = 0;
  int y = 0;
  double score = 0;
  friend bool operator==(const Found&, const Found&) = default;
};

// The top-left where `old` matches `photo` best: every row that fits, x within `reach` of
// `expectedX`, rows outer and x inner, both ascending; the first lowest score wins. A score is
// the mean over compared pixels of the largest byte difference, skipping pixels that are clear
// in `old` and nearly clear (alpha below 2) in the photo. None without any scored candidate.
[[nodiscard]] std::optional<Found> findOld(const Pixels& photo, const Pixels& old, int expectedX, int reach = 8);

// Where the icon was and goes, in photo pixels.
struct Splice {
  int shift = 0;      // s: how far what lies left of the icon moves right
  int itemLeft = 0;   // iL
  int itemRight = 0;  // iR, excluded
  int newLeft = 0;    // nL
  int nowX = 0;       // top-left of the new drawing
  int nowY = 0;
};

// The photo with everything right of the icon kept, what lay left of it moved by `shift`, the
// rest filled with the photo's first pixel (the bar), and `now` laid over with source-over.
// Empty for a photo or drawing that is not well formed.
[[nodiscard]] std::vector<std::uint8_t> edited(const Pixels& photo, const Splice& splice, const Pixels& now);

// A picture of RGBA rows; none when the bytes do not make width x height pixels.
[[nodiscard]] platform::ImageRef image(const Pixels& p, double scale, platform::ColorSpace space);

}  // namespace DodiRerOwnRedrawMath
