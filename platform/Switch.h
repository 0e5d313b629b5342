#pragma once

#include "platform/Button.h"
#include "platform/ControlSize.h"
#include "platform/View.h"

#include <functional>

namespace platform {

// An on/off switch; a click flips it and runs the action.
class Switch : public View {
 public:
  static constexpr Size kSize{38, 22};
  static constexpr Size kMiniSize{26, 15};

  Switch();
  ControlState state() const { return state_; }
  void setState(ControlState state) { state_ = state; }
  bool isOn() const { return state_ == ControlState::on; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  void performClick();

  ControlSize controlSize() const { return controlSize_; }
  void setControlSize(ControlSize size) { controlSize_ = size; }

  Size intrinsicContentSize() const override { return controlSize_ == ControlSize::mini ? kMiniSize : kSize; }
  void mouseDown(const Event& event) override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  ControlState state_ = ControlState::off;
  bool enabled_ = true;
  ControlSize controlSize_ = ControlSize::regular;
  std::function<void()> action_;
};

}  // namespace platform
