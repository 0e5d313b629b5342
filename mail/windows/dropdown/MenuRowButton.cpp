#include "mail/windows/dropdown/MenuRowButton.h"

#include "platform/Canvas.h"
#include "platform/TextLayout.h"

namespace mail {

namespace {
const platform::Font kFont{MenuRowButton::kFontSize, platform::FontWeight::regular};
}  // namespace

MenuRowButton::MenuRowButton(std::string title, std::optional<std::string> trailing,
                             std::optional<platform::DynamicColor> titleColor, std::function<void()> onClick)
    : View(platform::Rect::make(0, 0, 360, kHeight)),
      title(std::move(title)),
      trailing(std::move(trailing)),
      titleColor(std::move(titleColor)),
      onClick(std::move(onClick)) {
  setFixedHeight(kHeight);
  using namespace platform::TrackingOption;
  addTrackingArea(bounds(), mouseEnteredAndExited | activeAlways | inVisibleRect);
}

platform::Color MenuRowButton::textColor() const {
  const auto appearance = effectiveAppearance();
  if (hovered) return platform::Appearance::resolve(platform::NamedColor::alternateSelectedControlText, appearance);
  if (titleColor) return titleColor->resolve(appearance);
  return platform::Appearance::resolve(platform::NamedColor::label, appearance);
}

void MenuRowButton::draw(platform::Canvas& canvas) {
  const double width = frame().width();
  const double height = frame().height();
  if (hovered) {
    canvas.fillRect(platform::Rect::make(0, 0, width, height),
                    platform::Appearance::resolve(platform::NamedColor::selectedContentBackground, effectiveAppearance()));
  }
  const platform::Color color = textColor();
  const double line = platform::TextLayout::lineHeight(kFont);
  canvas.drawTextAt(title, {kTitleX, (height - line) / 2}, kFont, color);
  if (trailing) {
    const double trailingWidth = platform::Canvas::measureText(*trailing, kFont).width;
    canvas.drawTextAt(*trailing, {width - kTrailingInset - trailingWidth, (height - line) / 2}, kFont, color);
  }
}

void MenuRowButton::mouseEntered(const platform::Event&) {
  hovered = true;
  setNeedsDisplay();
}

void MenuRowButton::mouseExited(const platform::Event&) {
  hovered = false;
  setNeedsDisplay();
}

void MenuRowButton::mouseUp(const platform::Event&) {
  if (onClick) onClick();
}

std::string MenuRowButton::describe() const { return "MenuRowButton \"" + title + "\""; }

}  // namespace mail
