#pragma once

#include <cstdint>
#include <map>

namespace platform {
class Window;
}

// Finds windows of the program that ended up on no Space (visible to us, off screen to the
// window server and on no Space of ours) and puts them back. Main thread only.
namespace WindowSpaceRepair {

// Watches the program's titled windows from now on; a second call does nothing.
void start();
// Checks the window 0.15 s from now, if it still exists then.
void checkLater(platform::Window& window);

// Put-backs not yet seen on screen, by window number.
const std::map<std::int64_t, int>& repairsForTesting();
void resetForTesting();

}  // namespace WindowSpaceRepair
