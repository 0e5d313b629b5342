#pragma once

#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <memory>
#include <optional>

class DodiRerCoverPanel;
class DodiRerCoverView;

namespace cover {

// The display a panel was placed on, and its frame then.
struct PlacedScreen {
  DisplayID id = 0;
  platform::Rect frame;
};

// Where a copy was placed, and the screen's frame then.
struct Placement {
  platform::Rect frame;
  platform::Rect screen;
};

// A copy of the cover on another display's bar.
struct Mirror {
  std::unique_ptr<DodiRerCoverPanel> panel;
  DodiRerCoverView* view = nullptr;  // the panel's content view
};

// A copy's picture for a bright and for a dimmed bar.
struct MirrorVariants {
  platform::ImageRef bright;
  platform::ImageRef dim;
};

// A copy's picture made from a photograph of its own bar.
struct OwnMirrorPicture {
  platform::ImageRef image;
  platform::Rect frame;
  bool tookDimmed = false;
  std::optional<DisplayID> main;
  platform::Rect screen;
  platform::ImageRef other;
  std::optional<DodiRerTightCoverPlan::Layout> layout;
};

}  // namespace cover
