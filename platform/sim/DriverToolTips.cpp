#include "platform/sim/Driver.h"

#include "platform/sim/SystemToolTip.h"

namespace sim {

std::string Driver::toolTipAt(platform::Point global) { return SystemToolTip::textAt(desktop_, global); }

}  // namespace sim
