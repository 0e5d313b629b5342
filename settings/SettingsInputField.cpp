#include "settings/SettingsInputField.h"

#include "platform/Canvas.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"
#include "settings/SettingsCardMath.h"

namespace {

constexpr double kWellRadius = 6;

void configureWell(platform::TextField& field) {
  field.setBordered(false);
  field.setDrawsBackground(false);
  // The well's own stroke shows the focus.
  field.setFocusRingType(platform::FocusRingType::none);
  field.setEditable(true);
  field.setSelectable(true);
}

bool hasFocus(const platform::View& view) {
  const platform::Window* window = view.window();
  return window && window->firstResponder() == &view;
}

// One inset rectangle for drawing, editing and clicks, centred on a line of the field's font.
platform::Rect wellTextRect(const platform::TextField& field, const platform::Rect& bounds) {
  return SettingsCardMath::inputTextRect(bounds, platform::TextLayout::lineHeight(field.font()));
}

}  // namespace

void drawSettingsInputWell(platform::Canvas& canvas, const platform::View& field, bool editing) {
  const bool dark = platform::Appearance::isDark(field.effectiveAppearance());
  const SettingsCardMath::WellLook look = SettingsCardMath::wellLook(dark, editing);
  platform::Rect well = field.bounds();
  well = platform::Rect::make(well.origin.x + 0.5, well.origin.y + 0.5, well.size.width - 1, well.size.height - 1);
  const platform::Color fill =
      look.fillsWithTextBackground
          ? platform::Appearance::resolve(platform::NamedColor::textBackground, field.effectiveAppearance())
          : look.fill;
  canvas.fillRoundedRect(well, kWellRadius, fill);
  const platform::Color stroke = look.strokesWithAccent ? platform::Appearance::accentColor() : look.stroke;
  canvas.strokeRoundedRect(well, kWellRadius, stroke, look.strokeWidth);
}

SettingsInputField::SettingsInputField(const platform::Rect& frame) : platform::TextField(frame) {
  configureWell(*this);
  setLineBreakMode(platform::LineBreakMode::clipping);
  setMaximumNumberOfLines(1);
}

bool SettingsInputField::isEditing() const { return hasFocus(*this); }

platform::Rect SettingsInputField::drawingRectForBounds(const platform::Rect& bounds) const {
  return wellTextRect(*this, bounds);
}

platform::Size SettingsInputField::intrinsicContentSize() const {
  return {platform::TextField::intrinsicContentSize().width, kHeight};
}

void SettingsInputField::draw(platform::Canvas& canvas) {
  drawSettingsInputWell(canvas, *this, isEditing());
  platform::TextField::draw(canvas);
}

void SettingsInputField::didBecomeFirstResponder() {
  platform::TextField::didBecomeFirstResponder();
  setNeedsDisplay();
}

void SettingsInputField::didResignFirstResponder() {
  platform::TextField::didResignFirstResponder();
  setNeedsDisplay();
}

SettingsSecureInputField::SettingsSecureInputField(const platform::Rect& frame) {
  setFrame(frame);
  configureWell(*this);
}

bool SettingsSecureInputField::isEditing() const { return hasFocus(*this); }

platform::Rect SettingsSecureInputField::drawingRectForBounds(const platform::Rect& bounds) const {
  return wellTextRect(*this, bounds);
}

platform::Size SettingsSecureInputField::intrinsicContentSize() const {
  return {platform::SecureTextField::intrinsicContentSize().width, SettingsInputField::kHeight};
}

void SettingsSecureInputField::draw(platform::Canvas& canvas) {
  drawSettingsInputWell(canvas, *this, isEditing());
  platform::SecureTextField::draw(canvas);
}

void SettingsSecureInputField::didBecomeFirstResponder() {
  platform::SecureTextField::didBecomeFirstResponder();
  setNeedsDisplay();
}

void SettingsSecureInputField::didResignFirstResponder() {
  platform::SecureTextField::didResignFirstResponder();
  setNeedsDisplay();
}
