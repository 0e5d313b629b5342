#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Window-server layers the program reads.
namespace WindowLayer {
// The desktop picture, and the desktop's icons just above it.
inline constexpr int desktop = -2147483627;
inline constexpr int desktopIcon = -2147483607;
inline constexpr int mainMenu = 24;
inline constexpr int status = 25;
}  // namespace WindowLayer

// One window of any process as the window server lists it. Bounds are in global space
// (top-left of the main display, y down).
struct WindowInfo {
  std::uint32_t number = 0;
  std::string ownerName;
  pid_t ownerPid = 0;
  std::optional<std::string> bundleIdentifier;  // absent for processes that are no application
  int layer = 0;
  Rect bounds;
  double alpha = 1;
  bool isOnScreen = true;
  std::string name;
  std::uint64_t space = 1;
};

enum class WindowListOption {
  all,
  onScreenOnly,
  // On-screen windows without the desktop picture and the desktop's icons.
  onScreenExcludingDesktop,
};

// The window list of every process, front to back.
namespace WindowServer {
std::vector<WindowInfo> windowList(WindowListOption option);
std::optional<WindowInfo> window(std::uint32_t number);
// The number of the topmost on-screen window at `appKitPoint` (screen coordinates, y up)
// below the window `below` (0: from the front); 0 when there is none.
std::uint32_t windowNumberAt(Point appKitPoint, std::uint32_t below);
// The numbers of this program's own windows on the current Space, or on every Space; none
// when the window server gives no list.
enum class NumberListOption { activeSpace, allSpaces };
std::optional<std::vector<std::uint32_t>> ownWindowNumbers(NumberListOption option);
}  // namespace WindowServer

}  // namespace platform
