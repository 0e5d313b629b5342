#pragma once

#include "platform/Geometry.h"

#include <optional>
#include <string>
#include <vector>

// How the sweep writes numbers and frames into its log lines.
namespace DodiRerSweepText {

// One decimal, as "%.1f" would.
std::string number(double value);
// "<minX>..<maxX>", or "NONE".
std::string frame(const std::optional<platform::Rect>& frame);
// ["1.0", "2.5"]: quoted numbers for the far spacers' left edges.
std::string quotedList(const std::vector<double>& values);
// [1.0, 2.5]
std::string plainList(const std::vector<double>& values);

}  // namespace DodiRerSweepText
