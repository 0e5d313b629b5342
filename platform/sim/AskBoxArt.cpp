/*
 * Supplies the words of a permission box, paints it, and tells which button a point falls on.
 * draw() flows the icon and the texts down from the top, while buttonFrame() measures the two
 * buttons up from the bottom. Both draw() and buttonAt() take their frames from buttonFrame(), so
 * what is clicked matches what is seen as long as they are given the same box size. No state is
 * held: the caller keeps track of the pressed button and passes it in for each drawing.
 */
#include "platform/sim/AskBoxArt.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"

#include <cmath>

namespace sim::AskBoxArt {
namespace {

constexpr double kAskBoxInset = 16;
constexpr double kAskBoxButtonHeight = 22;
constexpr double kAskBoxButtonGap = 8;
constexpr double kAskBoxIconSide = 56;
const platform::Font kAskBoxTitleFont{13, platform::FontWeight::bold};
const platform::Font kAskBoxMessageFont{11, platform::FontWeight::regular};

// Lines centred across the box from `top`; answers where the next line would start.
double drawCentred(platform::Canvas& canvas, const std::string& text, const platform::Font& font, double width,
                   double top, platform::Color color) {
  const double lineHeight = platform::TextLayout::lineHeight(font);
  // Wrapping uses the same inset as the buttons, so texts and buttons share their side margins:
  // 228 points of a 260-point box.
  for (const std::string& line : platform::TextLayout::wrap(text, font, width - 2 * kAskBoxInset)) {
    const double lineWidth = platform::TextLayout::width(line, font);
    // The text is placed by its baseline, so the ascent is added to the line's top.
    canvas.drawText(line, platform::Point{(width - lineWidth) / 2, top + platform::TextLayout::ascent(font)}, font, color);
    top += lineHeight;
  }
  return top;
}

}  // namespace

// The name goes in as given, whatever its length; the wrapping in drawCentred() copes with long
// ones.
Text text(bool accessibility, const std::string& application) {
  const std::string quoted = "\u201C" + application + "\u201D";
  Text made;
  made.title = accessibility ? quoted + " would like to control this computer using accessibility features."
                             : quoted + " would like to record this computer\u2019s screen and audio.";
  made.message = "Grant access to this application in Privacy & Security settings, located in System Settings.";
  return made;
}

std::string buttonTitle(Button button) { return button == Button::openSettings ? "Open System Settings" : "Deny"; }

// Built up from the bottom edge, Deny first. In the 260 by 290 box Deny starts at 290 - 16 - 22 =
// 252 and the settings button at 252 - 8 - 22 = 222, both 228 wide.
platform::Rect buttonFrame(Button button, platform::Size box) {
  const double denyTop = box.height - kAskBoxInset - kAskBoxButtonHeight;
  const double top = button == Button::deny ? denyTop : denyTop - kAskBoxButtonGap - kAskBoxButtonHeight;
  return platform::Rect::make(kAskBoxInset, top, box.width - 2 * kAskBoxInset, kAskBoxButtonHeight);
}

// The point must be in the box's own top-left space. The gap between the buttons and the rest of
// the box answer nullopt.
std::optional<Button> buttonAt(platform::Point inBox, platform::Size box) {
  for (const Button button : {Button::openSettings, Button::deny}) {
    if (buttonFrame(button, box).contains(inBox)) return button;
  }
  return std::nullopt;
}

platform::ImageRef draw(const Text& text, platform::Size box, double scale, std::optional<Button> pressed) {
  // Written as a negation so that NaN, for which each comparison is false, is refused too;
  // infinity needs the second test. The caller gets a null picture.
  if (!(scale > 0) || !std::isfinite(scale)) return nullptr;
  // Rounded up so that a fractional scale doesn't cut the last row or column: at 1.25 a height of
  // 290 needs 362.5 pixels and gets 363.
  platform::Canvas canvas(static_cast<int>(std::ceil(box.width * scale)), static_cast<int>(std::ceil(box.height * scale)),
                          scale);
  const platform::Rect whole = platform::Rect::make(0, 0, box.width, box.height);
  canvas.fillRoundedRect(whole, 12, platform::Color::rgb(236, 236, 236));
  // The half-point inset brings the outline's path inside the box's edge, where the bitmap would
  // otherwise cut the outer half of the line.
  canvas.strokeRoundedRect(whole.insetBy(0.5, 0.5), 12, platform::Color::black(0.2));

  // The icon: a padlock on a rounded tile, as the system's privacy asks show.
  const platform::Rect icon =
      platform::Rect::make((box.width - kAskBoxIconSide) / 2, 18, kAskBoxIconSide, kAskBoxIconSide);
  canvas.fillRoundedRect(icon, 12, platform::Color::rgb(142, 142, 147));
  const platform::Rect shackle = platform::Rect::make(icon.midX() - 9, icon.minY() + 11, 18, 22);
  canvas.strokeRoundedRect(shackle, 9, platform::Color::white(), 4);
  // The lock's body covers the lower end of the shackle: the shackle runs from 11 to 33 points
  // down the tile and the body starts at 24, leaving an arch above it.
  canvas.fillRoundedRect(platform::Rect::make(icon.midX() - 15, icon.minY() + 24, 30, 22), 4, platform::Color::white());

  const platform::Color ink = platform::Color::black(0.85);
  // The title starts at 18 + 56 + 10 = 84. The message follows wherever the title ended, so a
  // title with more lines moves it down; the buttons don't move.
  double top = drawCentred(canvas, text.title, kAskBoxTitleFont, box.width, icon.maxY() + 10, ink);
  drawCentred(canvas, text.message, kAskBoxMessageFont, box.width, top + 6, platform::Color::black(0.65));

  const platform::Color accent = platform::Appearance::accentColor();
  for (const Button button : {Button::openSettings, Button::deny}) {
    const platform::Rect frame = buttonFrame(button, box);
    const bool isDefault = button == Button::openSettings;
    platform::Color fill = isDefault ? accent : platform::Color::white();
    // An empty `pressed` equals neither button, so both keep their resting colours.
    if (pressed == button) fill = isDefault ? platform::Color::rgb(0, 90, 200) : platform::Color::rgb(210, 210, 210);
    canvas.fillRoundedRect(frame, 6, fill);
    if (!isDefault) canvas.strokeRoundedRect(frame.insetBy(0.5, 0.5), 6, platform::Color::black(0.15));
    const std::string title = buttonTitle(button);
    const double width = platform::TextLayout::width(title, kAskBoxMessageFont);
    // Centres the ascent in the button, then lifts it by one point. With an ascent of 10 the
    // baseline is (22 + 10) / 2 - 1 = 15 points below the button's top.
    const double baseline = frame.minY() + (frame.height() + platform::TextLayout::ascent(kAskBoxMessageFont)) / 2 - 1;
    canvas.drawText(title, platform::Point{frame.midX() - width / 2, baseline}, kAskBoxMessageFont,
                    isDefault ? platform::Color::white() : ink);
  }
  return canvas.finish();
}

}  // namespace sim::AskBoxArt
