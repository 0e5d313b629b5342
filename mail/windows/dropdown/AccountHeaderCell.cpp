#include "mail/windows/dropdown/AccountHeaderCell.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"

namespace mail {

namespace {
const platform::Font kNameFont{13, platform::FontWeight::semibold};
const platform::Font kCountFont{12, platform::FontWeight::bold};
const platform::Font kChevronFont{11, platform::FontWeight::semibold};
}  // namespace

AccountHeaderCell::AccountHeaderCell() : View(platform::Rect::make(0, 0, 440, 50)) {
  setIdentifier(kReuseID);
  using namespace platform::TrackingOption;
  addTrackingArea(bounds(), mouseEnteredAndExited | activeAlways | inVisibleRect);
}

void AccountHeaderCell::configure(const std::string& label, std::int64_t unread, bool expanded) {
  label_ = label;
  countText_ = unread > 0 ? std::to_string(unread) : "";
  expanded_ = expanded;
  setNeedsDisplay();
}

void AccountHeaderCell::draw(platform::Canvas& canvas) {
  using platform::NamedColor;
  const auto appearance = effectiveAppearance();
  const double width = frame().width();
  const double height = frame().height();
  const auto secondary = platform::Appearance::resolve(NamedColor::secondaryLabel, appearance);
  platform::Color fill = secondary;
  fill.alpha *= fillAlpha();
  canvas.fillRect(platform::Rect::make(0, 0, width, height), fill);
  canvas.fillRect(platform::Rect::make(0, 0, width, 1), platform::Appearance::resolve(NamedColor::separator, appearance));
  const double baseline = (height - platform::TextLayout::lineHeight(kNameFont)) / 2 + platform::TextLayout::ascent(kNameFont);
  canvas.drawText(expanded_ ? "\u2304" : "\u203A", {14, baseline}, kChevronFont, secondary);
  if (!countText_.empty()) {
    const double countWidth = platform::Canvas::measureText(countText_, kCountFont).width;
    const double countX = width - 20 - countWidth;
    const double countHeight = platform::TextLayout::lineHeight(kCountFont);
    const auto pill = platform::Rect::make(countX - 6, (height - countHeight) / 2 - 2, countWidth + 12, countHeight + 4);
    canvas.fillRoundedRect(pill, pill.height() / 2, platform::Appearance::resolve(NamedColor::systemRed, appearance));
    canvas.drawText(countText_, {countX, (height - countHeight) / 2 + platform::TextLayout::ascent(kCountFont)}, kCountFont,
                    platform::Color{1, 1, 1, 1});
  }
  canvas.drawText(label_, {34, baseline}, kNameFont, secondary);
}

void AccountHeaderCell::mouseEntered(const platform::Event&) {
  hovered = true;
  setNeedsDisplay();
}

void AccountHeaderCell::mouseExited(const platform::Event&) {
  hovered = false;
  setNeedsDisplay();
}

}  // namespace mail
