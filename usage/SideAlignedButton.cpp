#include "usage/SideAlignedButton.h"

#include "platform/Appearance.h"
#include "platform/TextLayout.h"

namespace usage {

namespace {
constexpr double kImageGap = 4;
}

SideAlignedButton::SideAlignedButton(std::string title, Side side, std::function<void()> action)
    : Button(std::move(title), std::move(action)), side_(side) {
  setBordered(false);
  setBezelStyle(platform::BezelStyle::regularSquare);
  setImagePosition(platform::ImagePosition::imageLeading);
}

void SideAlignedButton::draw(platform::Canvas& canvas) {
  const platform::AppearanceName appearance = effectiveAppearance();
  const double width = frame().width();
  const double height = frame().height();
  const platform::Color tint = contentTintColor() ? contentTintColor()->resolve(appearance)
                                                  : platform::Appearance::resolve(platform::NamedColor::controlText, appearance);
  const double textWidth = platform::TextLayout::width(title(), font());
  const platform::Size picture = image() ? image()->size() : platform::Size{};
  const double gap = textWidth > 0 && picture.width > 0 ? kImageGap : 0;
  double x = side_ == Side::left ? 0 : width - (picture.width + gap + textWidth);
  if (image() && image()->image && picture.width > 0) {
    const platform::Rect dest = platform::Rect::make(x, (height - picture.height) / 2, picture.width, picture.height);
    if (image()->isTemplate) canvas.drawImageTinted(*image()->image, dest, tint);
    else canvas.drawImage(*image()->image, dest);
    x += picture.width + gap;
  }
  const double lineHeight = platform::TextLayout::lineHeight(font());
  canvas.drawTextAt(title(), {x, (height - lineHeight) / 2}, font(), tint);
}

}  // namespace usage
