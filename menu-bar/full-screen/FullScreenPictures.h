#pragma once

#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/DodiRerTightPlan.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <vector>

namespace cover {

// The picture laid over the cover while a full-screen application's bar is pulled down.
struct FullScreenPicture {
  platform::ImageRef image;
  DodiRerTightCoverPlan::Layout layout;
  int changes = 0;
};

// The same for a copy's display.
struct MirrorFullScreenPicture {
  platform::ImageRef image;
  platform::Rect frame;
  DodiRerTightCoverPlan::Layout layout;
  std::vector<DodiRerTightPlan::Placement> drawn;
  int changes = 0;
};

}  // namespace cover
