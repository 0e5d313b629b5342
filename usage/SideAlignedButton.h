#pragma once

#include "platform/Button.h"

namespace usage {

// A borderless link-style button whose image and title sit at its left or right edge
// instead of its middle, as the popover's history row lays them out.
class SideAlignedButton : public platform::Button {
 public:
  enum class Side { left, right };
  SideAlignedButton(std::string title, Side side, std::function<void()> action);

  Side side() const { return side_; }
  // Its row sits in the popover, shown while another application stays in front.
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  Side side_;
};

}  // namespace usage
