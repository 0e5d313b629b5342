/*
 * Returns the state it was given, whatever the other arguments are.
 */
#include "menu-bar/DodiRerFullScreenRevealLogic.h"

namespace DodiRerFullScreenRevealLogic {

State step(const State& before, std::optional<double>, const std::optional<Titlebar>&, double) { return before; }

}  // namespace DodiRerFullScreenRevealLogic
