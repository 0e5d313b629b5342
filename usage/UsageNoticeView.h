/*
 * Declares a notice panel made of an icon, a title, a wrapping body text and a dismiss button. The
 * owner sizes it by asking bodyHeight for the text's height at a chosen width, sets the frame and
 * runs layout, which places the parts by the same measure. A click on the button only calls
 * onDismiss; hiding the view is left to the owner.
 */
#pragma once

#include "platform/View.h"

#include <functional>

namespace platform {
class Button;
class ImageView;
class TextField;
}  // namespace platform

namespace usage {

// The dismissible "How Usage Is Calculated" notice of the usage popover. Flipped.
class UsageNoticeView : public platform::View {
 public:
  static constexpr const char* kTitle = "How Usage Is Calculated";
  static constexpr const char* kBody =
      "Token counts are read on your Mac from Claude Code's and Codex's own logs.  Claude's percentages come from "
      "Claude Code's own usage check and refresh every couple of minutes, so right after launch a card may show "
      "\u201C\u2026\u201D until the first live reading arrives.  Codex's percentages come from ChatGPT, using the Codex "
      "sign-in already on your Mac.";

  explicit UsageNoticeView(const platform::Rect& frame = {});

  bool isFlipped() const override { return true; }
  void layout() override;
  // The body's height at a notice width, as the layout gives it.
  [[nodiscard]] double bodyHeight(double width) const;

  platform::ImageView& icon() const { return *icon_; }
  platform::TextField& titleField() const { return *titleField_; }
  platform::TextField& bodyField() const { return *bodyField_; }
  platform::Button& dismissButton() const { return *dismissButton_; }
  // May be left empty; a click then does nothing.
  std::function<void()> onDismiss;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  // Set in the constructor to subviews, so the accessors above can dereference them without a
  // test.
  platform::ImageView* icon_ = nullptr;
  platform::TextField* titleField_ = nullptr;
  platform::TextField* bodyField_ = nullptr;
  platform::Button* dismissButton_ = nullptr;
};

}  // namespace usage
