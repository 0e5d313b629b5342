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

// Whether the system draws that screen's bar dimmed: another display holds the active bar.
bool dimsBarOf(const platform::Screen& screen);

// Forgets the looked-up calls, so the next answer looks them up again.
void resetForTesting();

}  // namespace DodiRerActiveBar
