#pragma once

#include <optional>

// Whether a full-screen application's bar is pulled down, from the pointer's distance to the
// top edge and the front application's title-bar strip.
namespace DodiRerFullScreenRevealLogic {

struct State {
  bool revealed = false;   // the bar counts as down; the only value the owner hears
  bool settled = false;    // the strip came to rest under the bar after being seen away from it
  bool sawHidden = false;  // the strip was seen present but invisible, and not missing since
  bool bounced = false;    // since then the strip was seen away from its resting place
  bool operator==(const State&) const = default;
};

// The front application's title-bar strip, in points from the display's top edge.
struct Titlebar {
  double top = 0;
  double alpha = 1;
  double bottom = 0;
};

// The next state. `pointerFromTopPt` is none while the pointer is on another display.
[[nodiscard]] State step(const State& before, std::optional<double> pointerFromTopPt,
                         const std::optional<Titlebar>& titlebar, double barHeightPt);

}  // namespace DodiRerFullScreenRevealLogic
