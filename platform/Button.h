#pragma once

#include "platform/AttributedText.h"
#include "platform/Canvas.h"
#include "platform/Icon.h"
#include "platform/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class BezelStyle { rounded, regularSquare, inline_, recessed, texturedRounded, smallSquare, circular };
// momentaryChange: while pressed the button shows its alternate content instead of darkening.
enum class ButtonType { momentaryPushIn, pushOnPushOff, toggle, checkBox, radio, momentaryChange };
enum class ImagePosition { noImage, imageOnly, imageLeading, imageTrailing, imageAbove };
enum class ControlState { off, on, mixed };

// A push button, check box or radio button with a title and an optional image. Its action
// runs on a (left) click, on its key equivalent and on the space bar while it has the focus.
class Button : public View {
 public:
  Button() = default;
  explicit Button(std::string title, std::function<void()> action = {});
  static std::unique_ptr<Button> checkBox(std::string title, std::function<void()> action = {});

  const std::string& title() const { return title_; }
  // A plain title drops an attributed one.
  void setTitle(std::string title) {
    title_ = std::move(title);
    attributedTitle_.reset();
  }
  // The title with the attributes it is drawn with: the set one, or the plain title in the
  // button's font. Setting one sets `title` to its characters; its runs are drawn with their
  // own font, colour and underline.
  AttributedString attributedTitle() const;
  void setAttributedTitle(AttributedString title);
  const std::optional<Icon>& image() const { return image_; }
  void setImage(std::optional<Icon> image) { image_ = std::move(image); }
  ImagePosition imagePosition() const { return imagePosition_; }
  void setImagePosition(ImagePosition position) { imagePosition_ = position; }
  // Characters that press the button from the keyboard, matched against a key-down's characters
  // ignoring modifiers with exactly the mask below: "\r" is Return, "\x1b" Escape.
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
  std::uint64_t keyEquivalentModifierMask() const { return keyModifiers_; }
  void setKeyEquivalentModifierMask(std::uint64_t mask) { keyModifiers_ = mask; }
  BezelStyle bezelStyle() const { return bezelStyle_; }
  void setBezelStyle(BezelStyle style) { bezelStyle_ = style; }
  const std::optional<DynamicColor>& bezelColor() const { return bezelColor_; }
  void setBezelColor(std::optional<DynamicColor> color) { bezelColor_ = color; }
  const std::optional<DynamicColor>& contentTintColor() const { return contentTint_; }
  void setContentTintColor(std::optional<DynamicColor> color) { contentTint_ = color; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered) { bordered_ = bordered; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  ButtonType buttonType() const { return type_; }
  void setButtonType(ButtonType type) { type_ = type; }
  ControlState state() const { return state_; }
  void setState(ControlState state) { state_ = state; }
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = font; }
  bool isHighlighted() const { return highlighted_; }
  // Whether it draws as the default button (in the accent colour): Return is its key equivalent
  // and its window is the key window of the active application.
  bool showsAsDefault() const;

  // Target and action: the owner's callback, which holds the owner weakly where needed.
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  // Acts as a click does: flips the state of toggling buttons, then runs the action.
  void performClick();

  Size intrinsicContentSize() const override;
  bool acceptsFirstResponder() const override { return enabled_; }
  // As the system's buttons: a click acts without taking the keyboard, and Tab passes over.
  bool takesFocusOnClick() const override { return false; }
  bool canBecomeKeyView() const override { return false; }
  void mouseDown(const Event& event) override;
  void mouseUp(const Event& event) override;
  bool keyDown(const Event& event) override;
  bool performKeyEquivalent(const Event& event) override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  bool isCheckLike() const { return type_ == ButtonType::checkBox || type_ == ButtonType::radio; }

  std::string title_;
  std::optional<AttributedString> attributedTitle_;
  std::optional<Icon> image_;
  ImagePosition imagePosition_ = ImagePosition::noImage;
  std::string keyEquivalent_;
  std::uint64_t keyModifiers_ = 0;
  BezelStyle bezelStyle_ = BezelStyle::rounded;
  std::optional<DynamicColor> bezelColor_;
  std::optional<DynamicColor> contentTint_;
  bool bordered_ = true;
  bool enabled_ = true;
  ButtonType type_ = ButtonType::momentaryPushIn;
  ControlState state_ = ControlState::off;
  Font font_{13, FontWeight::regular};
  bool highlighted_ = false;
  std::function<void()> action_;
};

}  // namespace platform
