#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Redraws other applications' icons into the covered bar's photograph from a photograph of the
// same icons on another bar (or a hidden bar window), while our own icons are away. Pure
// functions on plain pixel records; safe on any thread, nothing kept between calls.
namespace DodiRerForeignRedraw {

// A captured picture: 4 bytes per pixel (red, green, blue, alpha; colour premultiplied), rows
// from the top. Well formed when it holds exactly width x height x 4 bytes.
struct Pixels {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  friend bool operator==(const Pixels&, const Pixels&) = default;
};

// One bar item: its drawn extent in the covered photo and in the other photo, in global points
// (only the horizontal extent is used). `resized` means its width is now that of `awayInk`.
struct Glyph {
  std::string id;
  platform::Rect mainInk;
  platform::Rect awayInk;
  bool resized = false;
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// One redrawn item, in points of the covered display; a positive shift moves the content left
// of it to the right.
struct Change {
  std::string id;
  double wasPt = 0;
  double nowPt = 0;
  double leftShiftPt = 0;
  friend bool operator==(const Change&, const Change&) = default;
};

struct Outcome {
  Pixels pixels;                // the size of the covered photo
  std::vector<Change> changes;  // in the order they were made
  int rowOffsetPx = 0;
  bool retinted = false;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// One photographed hidden bar window: its number, the hash of its whole photo and of each
// item's strip in it.
struct HiddenWindow {
  std::uint32_t id = 0;
  std::uint64_t strip = 0;
  std::map<std::string, std::uint64_t> hashes;
  friend bool operator==(const HiddenWindow&, const HiddenWindow&) = default;
};

struct Refusal {
  enum class Kind { outsidePhoto, noPhoto, solidBar, tintUnknown };
  Kind kind = Kind::noPhoto;
  std::string id;  // outsidePhoto only

  static Refusal outsidePhoto(std::string id) { return Refusal{Kind::outsidePhoto, std::move(id)}; }
  static Refusal noPhoto() { return Refusal{Kind::noPhoto, {}}; }
  static Refusal solidBar() { return Refusal{Kind::solidBar, {}}; }
  static Refusal tintUnknown() { return Refusal{Kind::tintUnknown, {}}; }

  std::string description() const;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

struct Pick {
  std::uint32_t window = 0;
  std::set<std::string> ids;
  friend bool operator==(const Pick&, const Pick&) = default;
};

// Straight (not premultiplied) colour and the alpha it was read at.
struct Tint {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
  friend bool operator==(const Tint&, const Tint&) = default;
};

// Half-open range of pixel columns, lower up to (not including) upper.
struct ColumnRange {
  int lower = 0;
  int upper = 0;
  friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};

struct Offset {
  int dx = 0;
  int dy = 0;
  double score = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

// 64-bit FNV-1a over width and height (8 little-endian bytes each), then every byte.
std::uint64_t stripHash(const Pixels& p);

// The first changed hidden window that can supply some wanted ids, and those ids; ids whose
// strips disagree between changed windows are left out.
std::optional<Pick> hiddenPick(const std::vector<HiddenWindow>& windows,
                               const std::map<std::uint32_t, std::uint64_t>& baselines,
                               const std::set<std::string>& wanted);

// The colour the bar draws template icons in: the first most opaque pixel over the ranges,
// none when that pixel is fainter than alpha 64.
std::optional<Tint> templateTint(const Pixels& p, const std::vector<ColumnRange>& columns);

// The given columns of every row, clipped to the picture.
Pixels columns(const Pixels& p, ColumnRange range);

// Box-filtered to the new size; empty when any size is below 1, unchanged at the same size.
Pixels resampled(const Pixels& p, int width, int height);

// How far `b` sits from `a`, by the smallest mean channel difference over every offset up to
// the limits; nil when no offset has a pixel with alpha of at least 5 on either side.
std::optional<Offset> bestOffset(const Pixels& a, const Pixels& b, int maxDX, int maxDY);

// Offsets `bestOffset` has tried on this thread since the last reset.
std::uint64_t offsetsTriedForTesting();
void resetOffsetsTriedForTesting();

// Redraws the items in `redrawIDs` into a copy of `main` from `away`. Each scale is the photo's
// pixels per point, each origin the global x of its left edge in points. Success without an
// outcome when none of the glyphs is to be redrawn.
[[nodiscard]] std::expected<std::optional<Outcome>, Refusal> redraw(
    const Pixels& main, double mainScale, double mainOriginX, const Pixels& away, double awayScale,
    double awayOriginX, const std::vector<Glyph>& glyphs, const std::set<std::string>& redrawIDs,
    const std::set<std::string>& templateOwnIDs, int fallbackRowOffsetPx);

}  // namespace DodiRerForeignRedraw
