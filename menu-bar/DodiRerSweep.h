#pragma once

#include "platform/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace platform {
class StatusItem;
}

// The invisible spacer that pushes other applications' items left of the program's icons into
// the system's overflow (macOS 27 only). The manager fills in the callbacks once. This form
// never raises itself: it is never settling nor up, and `down` only says so in the log.
class DodiRerSweep {
 public:
  DodiRerSweep();
  ~DodiRerSweep();
  DodiRerSweep(const DodiRerSweep&) = delete;
  DodiRerSweep& operator=(const DodiRerSweep&) = delete;

  // Lengthens the spacer so that items left of it overflow.
  void up();
  // Clears settling and up, shortens the spacer to 0 and logs "SWEEP down  reason " + why.
  void down(const std::string& reason);
  // Re-seats the far spacers after a screen change; only while up.
  void screensChanged();

  bool isSettling = false;
  bool isUp = false;
  bool lastRunRefused = false;
  std::optional<double> farCap;
  std::unique_ptr<platform::StatusItem> item;

  std::function<std::optional<double>()> ownMinX;
  std::function<std::optional<platform::Rect>()> chevronFrame;
  std::function<std::set<std::string>()> ownItemsShowing;
  std::function<std::optional<int>(double)> mainBarItemsLeft;
  std::function<std::string(double, double)> mainBarItemsBetween;
  std::function<std::optional<double>()> notchRightX;
  std::function<bool()> shieldChevron;
  std::function<bool()> closeApplePile;
  std::function<void()> onSettled;
  std::function<void()> reSweep;
  std::function<void()> barMoved;
};
