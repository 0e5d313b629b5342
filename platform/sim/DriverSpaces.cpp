#include "platform/sim/Driver.h"

#include "platform/WindowServer.h"

namespace sim {

std::uint64_t Driver::enterFullScreen(pid_t, std::uint32_t) { return 0; }
void Driver::switchSpace(std::uint64_t) {}

}  // namespace sim

namespace platform::WindowServer {

std::uint32_t windowNumberAt(Point, std::uint32_t) { return 0; }

}  // namespace platform::WindowServer
