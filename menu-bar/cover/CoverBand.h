#pragma once

#include "menu-bar/cover/CoverPlanInputs.h"
#include "menu-bar/cover/CoverRefusal.h"

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <vector>

// The plain cover's geometry: which bar heights the fill tables were measured for, how tall
// the cover band is on each, and the stretch between the menus (or the notch) and our icons.
// Pure; x values are global points.
namespace CoverBand {

inline constexpr std::array<double, 2> measuredBarHeightsPt{33, 39};
inline constexpr std::array<double, 1> darkOnlyBarHeightsPt{39};
// A bar height matches a measured one within this much.
inline constexpr double heightTolerancePt = 0.5;
inline constexpr double minimumStretchPt = 24;
inline constexpr double scaleTolerance = 0.01;

// The measured height a bar height matches, if any.
[[nodiscard]] std::optional<double> measuredHeight(double barHeightPt);
// The cover band for a bar height: 33 pt gives 25 pt, 39 pt gives 29 pt; none when unmeasured.
[[nodiscard]] std::optional<double> bandPt(double barHeightPt);
// Measured for the dark bar only.
[[nodiscard]] bool darkOnly(double barHeightPt);
[[nodiscard]] bool isTwoX(double scale);

// The stretch to cover for a request, or why not: no notch edge, no own icons, under 24 pt
// wide, or an essential item whose middle lies inside [left, right). The screen plays no part.
[[nodiscard]] std::expected<CoverRegion, CoverRefusal> region(const CoverPlanInputs& inputs, double bandPt);

}  // namespace CoverBand
