#pragma once

#include <vector>

namespace platform {
class Window;
}

// Moves windows' alpha to a target over a time, together, on the main queue's clock: the
// cover's way of fading its panels in and out. A later fade of a window replaces the one it
// runs, and someone else setting the window's alpha meanwhile ends it there. Main thread only.
namespace DodiRerPanelFade {

struct Target {
  platform::Window* window = nullptr;
  double alpha = 1;
};

// One animation group; a duration of 0 (or below) sets every alpha at once.
void run(const std::vector<Target>& targets, double duration);
// Whether a fade of this window is still under way.
[[nodiscard]] bool running(const platform::Window& window);

}  // namespace DodiRerPanelFade
