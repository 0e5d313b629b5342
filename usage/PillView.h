#pragma once

#include "platform/Appearance.h"
#include "platform/View.h"

namespace platform {
class TextField;
}

namespace usage {

// The rounded status pill: centred text on a capsule of `fill`. Flipped.
class PillView : public platform::View {
 public:
  explicit PillView(const platform::Rect& frame = {});

  bool isFlipped() const override { return true; }
  void layout() override;
  platform::TextField& field() const { return *field_; }
  // Clear until the owner sets it.
  platform::DynamicColor fill{platform::Color::clear()};

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  platform::TextField* field_ = nullptr;
};

}  // namespace usage
