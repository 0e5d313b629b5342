#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <optional>
#include <string>
#include <vector>

// One photograph of a stretch of a bar: what lies behind the bar, the bar window's own
// drawing on a clear ground, and on request the stretch as the user sees it, with the facts
// that decide whether they can be trusted. Rectangles are global points; pictures pixels.
struct DodiRerCaptureSet {
  platform::ImageRef background;  // without the bar, floating windows and the program's own windows
  platform::ImageRef glyphs;      // the bar window alone, BGRA on a clear ground, never stretched
  platform::ImageRef asSeen;      // empty unless asked for
  platform::Rect rectPt;
  double scale = 2;
  std::vector<std::string> notes;
  bool foreignOverlayWasUp = false;
  std::optional<std::string> foreignOverlayOwner;
  int missedExclusions = 0;
  std::optional<std::string> stretched;
};
