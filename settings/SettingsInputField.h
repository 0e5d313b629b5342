#pragma once

#include "platform/SecureTextField.h"
#include "platform/TextField.h"

// A text field drawn as a rounded well that lights up in the accent colour while it is edited;
// the text keeps one inset rectangle for drawing and editing, so it never jumps.
class SettingsInputField : public platform::TextField {
 public:
  static constexpr double kHeight = 24;
  static constexpr double kHPad = 8;

  explicit SettingsInputField(const platform::Rect& frame = {});

  // Whether a field editor is active here: the field has the focus.
  bool isEditing() const;
  platform::Size intrinsicContentSize() const override;
  platform::Rect drawingRectForBounds(const platform::Rect& bounds) const override;

 protected:
  void draw(platform::Canvas& canvas) override;
  double horizontalInset() const override { return kHPad; }
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
};

// The secure form of the well.
class SettingsSecureInputField : public platform::SecureTextField {
 public:
  explicit SettingsSecureInputField(const platform::Rect& frame = {});

  bool isEditing() const;
  platform::Size intrinsicContentSize() const override;
  platform::Rect drawingRectForBounds(const platform::Rect& bounds) const override;

 protected:
  void draw(platform::Canvas& canvas) override;
  double horizontalInset() const override { return SettingsInputField::kHPad; }
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
};

// Paints the well of an input field into its bounds on the canvas.
void drawSettingsInputWell(platform::Canvas& canvas, const platform::View& field, bool editing);
