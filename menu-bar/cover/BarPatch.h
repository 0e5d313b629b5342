#pragma once

#include <memory>

class DodiRerCoverPanel;
class DodiRerCoverView;

namespace cover {

// A small cover panel for a stretch of a bar (the shield and the away patch); a press on it
// counts as a click on the cover.
struct BarPatch {
  std::unique_ptr<DodiRerCoverPanel> panel;
  DodiRerCoverView* view = nullptr;  // the panel's content view
};

}  // namespace cover
