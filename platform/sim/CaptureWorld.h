#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

// The privacy permissions the user grants the program in System Settings.
enum class Permission { screenRecording, accessibility };

struct PermissionRecord {
  bool granted = false;
  // What the user does when the system asks: grant at once, or leave it (the ask box stays).
  bool grantOnRequest = false;
  int requests = 0;  // how often the program had the system ask
};

// The calls of the screen-capture service, so a test can make each kind slow, fail or come
// back empty.
enum class CaptureStep {
  shareableContent,   // the list of displays and windows
  displayWithBar,     // a display filter that includes the menu bar (the as-seen picture)
  displayWithoutBar,  // a display filter that leaves the menu bar out (the background)
  displayIncluding,   // a display filter that shows only the listed windows (desktop only)
  window,             // a single-window filter (glyphs, hidden bars)
  rect,               // a plain screen rectangle (the quick shot)
};

struct CaptureFault {
  double delay = 0;                    // seconds before the completion arrives
  std::optional<std::string> failure;  // the error's description; the call fails with it
  bool empty = false;                  // the call answers, with neither result nor error
  int times = -1;                      // how many calls it applies to; -1: every one
};

// The screen-capture service's side of the simulated world.
struct CaptureWorld {
  std::map<CaptureStep, CaptureFault> faults;
  // Display-filter pictures come back squeezed: the content drawn into the left fraction of
  // the width, the columns to its right left transparent.
  std::optional<double> squeezedFraction;
  // Pictures of the bar window come back opaque, as a full-screen application's solid bar does.
  bool solidBarShots = false;
  // One line per service call, in order ("content", "display 1 with bar", "window 104", ...).
  std::vector<std::string> calls;
  // Windows left out of the shareable content, for `unlistedTimes` more content calls (-1: all).
  std::set<std::uint32_t> unlisted;
  int unlistedTimes = 0;
};

}  // namespace sim
