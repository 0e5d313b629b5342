#pragma once

#include "platform/Appearance.h"
#include "platform/View.h"

#include <string>

namespace usage {

// One legend name of the history ring: "●  " in the share's colour at 11 pt, then the name in
// the label colour at 12 pt, on one baseline. Flipped.
class UsageLegendLabel : public platform::View {
 public:
  static constexpr const char* kDot = "\u25CF  ";

  void show(std::string name, platform::DynamicColor color);
  const std::string& name() const { return name_; }
  const platform::DynamicColor& dotColor() const { return color_; }
  // The whole text as read aloud and compared in tests.
  std::string text() const { return kDot + name_; }
  bool isFlipped() const override { return true; }

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  std::string name_;
  platform::DynamicColor color_ = platform::NamedColor::controlAccent;
};

}  // namespace usage
