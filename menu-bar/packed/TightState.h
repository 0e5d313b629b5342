#pragma once

#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/TightCoverInputs.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <vector>

namespace cover {

// One request of the packed cover: what was asked, where the bar was photographed and what was
// laid out from it.
struct TightState {
  TightCoverInputs inputs;
  platform::Rect region;
  double scale = 2;
  double barHeightPt = 0;
  DodiRerTightCoverPlan::Layout layout;
  platform::ImageRef background;
  std::vector<DodiRerGlyphBoxes::Box> unlisted;
};

// The last photograph the packed cover was drawn from.
struct TightPhoto {
  platform::ImageRef glyphs;
  platform::ImageRef background;
  platform::Rect region;
  double scale = 2;
};

}  // namespace cover
