#pragma once

#include "platform/Geometry.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The decisions and wording of the offer to fold the launchers into the hub when the notch
// swallows our icons. Pure: values in, values out.
namespace OverflowOfferLogic {

inline constexpr std::string_view kTitle = "Menu Bar Full";
inline constexpr std::string_view kQuestion = " Collapse the launcher features under one hub icon to free up room?";
inline constexpr std::string_view kConfirmButton = "Collapse Into Hub";
inline constexpr std::string_view kCancelButton = "Not Now";

// One launcher feature's switches: shown at all, and folded into the hub.
struct Launcher {
  bool enabled = true;
  bool inHub = false;
};

// How many launchers folding would take off the bar: those standing apart, less the hub icon
// that folding would add when there is none yet. Not above 0 means folding frees nothing.
[[nodiscard]] int iconsFoldingWouldFree(const std::vector<Launcher>& launchers, bool hubExists);

// The own icon to hang the offer under: the one with the greatest minX among those whose
// middle is right of the notch's right edge, else the greatest minX of all; the first of
// equals. None without icons.
[[nodiscard]] std::optional<std::size_t> anchorIndex(const std::vector<platform::Rect>& frames, double notchRightEdge);

}  // namespace OverflowOfferLogic
