#pragma once

#include "platform/Button.h"

namespace mail {

// The name button of an attachment chip: never wider than kMaxWidth, and a title that does not
// fit is shortened in the middle, so the start of the name and its extension and size stay in
// view. The title itself stays whole (the tooltip and accessibility read it).
class AttachmentChipButton : public platform::Button {
 public:
  static constexpr double kMaxWidth = 260;

  explicit AttachmentChipButton(std::string title);

  platform::Size intrinsicContentSize() const override;
  // The title as drawn at the button's present width.
  std::string shownTitle() const;

 protected:
  void draw(platform::Canvas& canvas) override;
};

}  // namespace mail
