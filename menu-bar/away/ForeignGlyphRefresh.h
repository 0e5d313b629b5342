#pragma once

#include <vector>

// A rate budget for redrawing another application's icon: at most 20 refreshes of one key
// in any 60 s. The caller keeps the times (seconds on one clock) per key.
namespace ForeignGlyphRefresh {

inline constexpr double kWindow = 60;
inline constexpr std::size_t kLimit = 20;

struct Spent {
  std::vector<double> kept;  // the times to store back
  bool allowed = false;
};

// Keeps the times of the last 60 s (none from the future) and allows the refresh while
// fewer than 20 remain; an allowed refresh adds `now`.
Spent spend(double now, const std::vector<double>& recent);

}  // namespace ForeignGlyphRefresh
