#pragma once

#include "platform/Geometry.h"
#include "platform/Screen.h"

#include <optional>
#include <string>
#include <vector>

// One bar item as the packed cover is asked to lay it out; the frame is in global points.
struct TightBarItem {
  std::string id;
  platform::Rect frame;
  bool isOwn = false;
  std::optional<std::string> key;  // the remembered key of the item, when known
};

// The request for a packed cover, as the manager builds it from a census.
struct TightCoverInputs {
  platform::Screen screen;
  double regionMinX = 0;  // the left end of the covered stretch
  std::vector<TightBarItem> items;
  double capPt = 0;  // the largest gap allowed between packed icons
  std::optional<platform::Rect> appleArrow;
};
