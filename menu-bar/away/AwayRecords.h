#pragma once

#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "platform/Image.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace cover {

// A hidden bar window chosen to redraw other applications' icons from.
struct HiddenBarPick {
  enum class Kind { picked, noShot, unproven };
  Kind kind = Kind::noShot;
  platform::ImageRef image;   // picked: the hidden bar window's photo
  double scale = 2;           // picked: its pixels per point
  std::uint32_t window = 0;   // picked: its window number
  std::set<std::string> ids;  // picked: the ids it can redraw
};

// The answer of a redraw of other applications' icons while ours are away.
struct ForeignAwayRedraw {
  enum class Kind { drawn, nothingToDraw, tryAgain, refused, lookAgainLater };
  Kind kind = Kind::refused;
  std::optional<DodiRerTightCoverPlan::Layout> layout;  // drawn
  std::set<std::string> ids;                            // drawn, nothingToDraw
};

// The stretch the away patch covers (global points), and whether it was shot revealed.
struct AwayPatchSpan {
  double minX = 0;
  double maxX = 0;
  bool revealed = false;
};

}  // namespace cover
