#pragma once

#include "platform/Geometry.h"

#include <string>
#include <vector>

// Whether the system shows the desktop revealed (windows swept aside), judged from the window
// list, and whether a later bar colour is clearly darker than an earlier one. Keeps no state.
namespace DodiRerDesktopReveal {

// One on-screen window as the window list reports it: owner name, layer, bounds in global points.
struct Window {
  std::string owner;
  int layer = 0;
  platform::Rect bounds;
  friend bool operator==(const Window&, const Window&) = default;
};

// The window list read now; always false before macOS 27.
[[nodiscard]] bool readNow();
// True when a "WindowManager" window at layer 18 is at least 200 × 200 points.
[[nodiscard]] bool isRevealed(const std::vector<Window>& windows);
// Whether `after` (red, green, blue first) is clearly darker than `before`: every channel at
// most 0.9 of before's. False for fewer than three values or a before whose brightest channel
// is below 20, where a tenth is lost in the noise.
[[nodiscard]] bool barDarkened(const std::vector<int>& before, const std::vector<int>& after);

}  // namespace DodiRerDesktopReveal
