#pragma once

#include "menu-bar/replay/ReplayReceipt.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

// Replays a click onto another application's real status item and puts the pointer back
// where it was, with the cursor hidden for the excursion. Points are in global space.
namespace DodiRerClickReplay {

// The result of one replayed click.
struct Landing {
  platform::Point endedAt;     // pointer when the replay ended (the restore point when unreadable)
  platform::Point restoreTo;   // pointer when the call began (the caller's reading when unreadable)
  double waitedMs = 0;
  double excursionMs = 0;
  bool didPost = false;              // the native button-down was submitted
  bool clickAcknowledged = false;    // both button stages reached the session and every click check passed
  bool restoreAcknowledged = false;  // the pointer's return reached the session
  std::optional<std::string> failure;  // findings joined by "; "
};

// Replays one click at `at` (from `target`) that must reach window `expectedWindow`, then
// brings the pointer back. Blocks the calling thread for at most a few hundred milliseconds
// and runs its taps on that thread's loop; never call it on the main thread.
[[nodiscard]] Landing post(platform::Point at, platform::Point restoreTo, bool rightClick, std::int64_t expectedWindow);

// The point to click for an item whose frame lies in the bar band `band`; none when the
// item or the band is too small or the item is not in the band.
std::optional<platform::Point> target(const platform::Rect& itemFrame, const platform::Rect& band);

// Where the pointer is; none without a screen. Main thread.
std::optional<platform::Point> pointerLocation();

// Whether the process shows an on-screen window above the normal layer that reaches below
// the bar's bottom edge: its panel is open. Any thread.
bool panelIsOpen(pid_t pid, double barBottom);

}  // namespace DodiRerClickReplay
