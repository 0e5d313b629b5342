#include "platform/sim/Driver.h"

namespace sim {

std::uint32_t Driver::addAppWindow(pid_t, platform::Rect, int, double, const std::string&) { return 0; }
bool Driver::setWindowFrame(std::uint32_t, platform::Rect) { return false; }
bool Driver::setWindowAlpha(std::uint32_t, double) { return false; }

}  // namespace sim
