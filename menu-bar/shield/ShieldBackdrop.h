#pragma once

#include "menu-bar/cover/DodiRerStripTable.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Time.h"

#include <optional>
#include <string>

namespace cover {

// The accessibility options that change how a bar is drawn.
struct DisplayOptions {
  bool reduceTransparency = false;
  bool increaseContrast = false;
  friend bool operator==(const DisplayOptions&, const DisplayOptions&) = default;
};

// A photograph of a screen's whole bar band, and what it was taken under, for the shield.
struct ShieldBackdrop {
  platform::ImageRef image;
  platform::Rect region;
  double scale = 2;
  BarMode mode = BarMode::dark;
  std::optional<std::string> storeStamp;
  DisplayOptions displayOptions;
  bool shotRevealed = false;
  platform::Date shotAt = 0;
};

// A picture of the empty bar at the arrow's place, and where it came from, for the log.
struct ShieldPicture {
  platform::ImageRef image;
  std::string source;
};

}  // namespace cover
