#pragma once

#include "platform/View.h"

namespace platform {
class TextField;
}

// The tinted chip left of the search field that names the active scope. Its width is the
// label's plus 9 pt at each side, and it holds to that width.
class ScopeChipView : public platform::View {
 public:
  static constexpr double kLabelInset = 9;
  static constexpr double kHeight = 22;

  ScopeChipView();

  platform::TextField& label() const { return *label_; }
  // After the label's text changed: the chip's size follows it.
  void invalidateIntrinsicContentSize();

  platform::Size intrinsicContentSize() const override;
  void layout() override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  platform::TextField* label_ = nullptr;
};
