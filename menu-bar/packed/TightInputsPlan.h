#pragma once

#include "menu-bar/packed/TightCoverInputs.h"
#include "menu-bar/replay/DrawnIconRecords.h"
#include "platform/Geometry.h"

#include <map>
#include <string>

namespace packed {

// The packed cover's request with where a press on each drawn icon goes (by item id) and the
// covered band in global points.
struct TightInputsPlan {
  TightCoverInputs inputs;
  std::map<std::string, replay::TightRoute> routes;
  platform::Rect band;
};

}  // namespace packed
