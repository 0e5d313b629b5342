/*
 * Keeps a name and a colour and paints them as a dot and text; show() replaces both and asks for a
 * redraw.
 */
#include "usage/UsageLegendLabel.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"

#include <algorithm>

namespace usage {

void UsageLegendLabel::show(std::string name, platform::DynamicColor color) {
  name_ = std::move(name);
  color_ = color;
  setAccessibilityLabel(name_);
  setNeedsDisplay();
}

void UsageLegendLabel::draw(platform::Canvas& canvas) {
  const platform::Font dotFont{11, platform::FontWeight::regular};
  const platform::Font nameFont{12, platform::FontWeight::regular};
  const double ascent = std::max(platform::TextLayout::ascent(dotFont), platform::TextLayout::ascent(nameFont));
  const double lineHeight = std::max(platform::TextLayout::lineHeight(dotFont), platform::TextLayout::lineHeight(nameFont));
  // Height 20, line height 16 and ascent 12 give 2 + 12 = 14; a view shorter than the line starts
  // its text at the top edge.
  const double baseline = std::max(0.0, (bounds().height() - lineHeight) / 2) + ascent;
  const platform::AppearanceName appearance = effectiveAppearance();
  canvas.drawText(kDot, {0, baseline}, dotFont, color_.resolve(appearance));
  // The dot's measured width includes its two trailing blanks, which form the gap.
  canvas.drawText(name_, {platform::Canvas::measureText(kDot, dotFont).width, baseline}, nameFont,
                  platform::Appearance::resolve(platform::NamedColor::label, appearance));
}

}  // namespace usage
