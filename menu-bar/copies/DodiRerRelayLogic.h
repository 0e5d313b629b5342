#pragma once

#include "platform/Geometry.h"
#include "platform/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Moving the icons of a copy's picture onto the row its own display draws them in: which row is
// remembered, how much wider that display draws an icon, where each icon should stand, and the
// pixel work. Pure; pixels are 4 bytes each, rows tightly packed, any channel order.
namespace DodiRerRelayLogic {

// One remembered icon: its centre's distance from the display's right edge, and its width.
struct Slot {
  double distance = 0;
  double width = 0;
};

// A remembered row as stored; none when an entry is not a pair of finite numbers.
[[nodiscard]] std::optional<std::vector<Slot>> row(const platform::ValueArray& entries);

// An icon where the packed picture draws it, in layout points.
struct Icon {
  std::string id;
  double minX = 0;
  double maxX = 0;
  [[nodiscard]] double width() const { return maxX - minX; }
  [[nodiscard]] double midX() const { return (minX + maxX) / 2; }
};

struct Inputs {
  std::vector<Icon> icons;  // sorted by minX
  std::vector<Slot> row;
  std::optional<double> storedExcess;  // a non-finite one counts as none
  double displayMaxX = 0;
  platform::Rect placed;  // the copy's frame
  double layoutMaxX = 0;
  int pictureWidth = 0;
  double widenUpToPt = 0;
};

// One icon's columns: from [lo, hi) to [to, to + hi - lo) of the final picture.
struct Move {
  std::string id;
  int lo = 0;
  int hi = 0;
  int to = 0;
  double minX = 0;  // the glyph span on the copy, global points
  double maxX = 0;
};

struct Plan {
  enum class Kind { nothingToMove, refused, moved };
  Kind kind = Kind::nothingToMove;
  std::string note;                    // refused and moved: the relay note
  std::optional<double> excessToStore;  // the measured median, unless the stored one is within 0.25
  std::vector<Move> moves;              // moved
  int newWidth = 0;                     // moved
  int widenedPx = 0;                    // moved: columns added on the right
  int fillColumn = 0;                   // moved and widened: the column repeated into the added ones
  double widenedPt = 0;                 // moved
};

[[nodiscard]] Plan plan(const Inputs& inputs);

// The picture's pixels (width x height x 4 bytes) with the plan's moves made; none when the
// buffer is not that size or the plan moves nothing.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> relaid(const std::vector<std::uint8_t>& pixels, int width,
                                                              int height, const Plan& plan);

}  // namespace DodiRerRelayLogic
