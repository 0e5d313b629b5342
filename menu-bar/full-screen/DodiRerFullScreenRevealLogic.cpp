#include "menu-bar/full-screen/DodiRerFullScreenRevealLogic.h"

#include <algorithm>
#include <cmath>

namespace DodiRerFullScreenRevealLogic {

State step(const State& before, std::optional<double> pointerFromTopPt, const std::optional<Titlebar>& titlebar,
           double barHeightPt) {
  // The strip turns invisible while the bar is up: nothing is revealed until it shows again.
  if (titlebar && titlebar->alpha < 0.05) return State{false, false, true, false};

  if (titlebar && before.sawHidden) {
    const bool atRest = std::abs(titlebar->top - barHeightPt) < 0.5;
    const bool bounced = before.bounced || !atRest;
    if (before.settled) return State{before.revealed && atRest, true, true, bounced};
    return State{true, before.bounced && atRest, true, bounced};
  }

  // No strip to go by (or one never seen hidden): the pointer alone decides.
  State next;
  if (!pointerFromTopPt) return next;
  const double distance = *pointerFromTopPt;
  if (before.revealed) {
    const double reach = titlebar ? titlebar->bottom : barHeightPt;
    next.revealed = distance < std::max(reach, barHeightPt) + barHeightPt;
  } else {
    next.revealed = distance <= 1;
  }
  return next;
}

}  // namespace DodiRerFullScreenRevealLogic
