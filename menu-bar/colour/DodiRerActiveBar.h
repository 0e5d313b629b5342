#pragma once

#include <cstdint>
#include <optional>

namespace platform {
struct Screen;
}

// Which display holds the active menu bar, as the window server's private interface tells it.
namespace DodiRerActiveBar {

// The display number of the display whose bar is active; none without the private
// interface, without an answer from it, or when no listed screen has the UUID it names.
std::optional<std::uint32_t> displayID();

// Forgets the looked-up calls, so the next answer looks them up again.
void resetForTesting();

}  // namespace DodiRerActiveBar
