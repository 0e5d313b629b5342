#pragma once

#include <cstdint>

namespace platform {

class Window;

// How the program's windows join the window server's list. Window.cpp calls it; the backend
// (the simulated desktop here) keeps the list.
namespace WindowBackend {
// Lists the window in front of every window of its level or below, numbering it on its first
// showing; answers its number.
std::uint32_t orderIn(Window& window);
// Copies the window's bounds, level, alpha and mouse handling into its entry.
void update(const Window& window);
// The entry stays, off screen.
void orderOut(const Window& window);
void remove(const Window& window);
// The primary display's height: what turns window frames into window-server bounds.
double primaryScreenHeight();
}  // namespace WindowBackend

}  // namespace platform
