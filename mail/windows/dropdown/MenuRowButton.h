#pragma once

#include "platform/Appearance.h"
#include "platform/View.h"

#include <functional>
#include <optional>
#include <string>

namespace mail {

// A full-width, menu-like row of the mail drop-down: a title, an optional trailing text and a
// highlight under the pointer. A release over it always clicks.
class MenuRowButton : public platform::View {
 public:
  static constexpr double kHeight = 24;
  static constexpr double kFontSize = 13;
  static constexpr double kTitleX = 14;
  static constexpr double kTrailingInset = 16;

  MenuRowButton(std::string title, std::optional<std::string> trailing, std::optional<platform::DynamicColor> titleColor,
                std::function<void()> onClick);

  std::string title;
  std::optional<std::string> trailing;
  std::optional<platform::DynamicColor> titleColor;
  std::function<void()> onClick;
  bool hovered = false;

  // The colour both texts are drawn in.
  platform::Color textColor() const;

  void draw(platform::Canvas& canvas) override;
  void mouseEntered(const platform::Event&) override;
  void mouseExited(const platform::Event&) override;
  void mouseUp(const platform::Event&) override;
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
  std::string describe() const override;
};

}  // namespace mail
