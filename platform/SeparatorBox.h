#pragma once

#include "platform/View.h"

namespace platform {

// A separator box: one 1 pt line in the separator colour along the longer side, at the top
// (or left) of its frame.
class SeparatorBox : public View {
 public:
  explicit SeparatorBox(const Rect& frame = {}) : View(frame) {}

 protected:
  void draw(Canvas& canvas) override;
};

}  // namespace platform
