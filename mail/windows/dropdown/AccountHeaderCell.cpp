#include "mail/windows/dropdown/AccountHeaderCell.h"

#include "mail/windows/dropdown/MessageRowCell.h"
#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextLayout.h"

namespace mail {

namespace {
const platform::Font kNameFont{13, platform::FontWeight::semibold};
const platform::Font kCountFont{12, platform::FontWeight::bold};
constexpr double kChevronX = 12;
constexpr double kChevronSide = 12;
constexpr double kNameX = kChevronX + kChevronSide + 7;
constexpr double kCountTrailing = 14;
constexpr double kNameToCount = 8;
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
  canvas.fillRect(platform::Rect::make(0, 0, width, height), secondary.withAlphaComponent(fillAlpha()));
  // A hairline along the top edge.
  canvas.strokeLine({0, height - 0.5}, {width, height - 0.5}, platform::Appearance::resolve(NamedColor::separator, appearance), 1);
  if (auto chevron = platform::SymbolCatalogue::symbol(expanded_ ? "chevron.down" : "chevron.right", 10,
                                                       platform::FontWeight::semibold, canvas.scale())) {
    canvas.drawImageTinted(*chevron->image,
                           platform::Rect::make(kChevronX, (height - kChevronSide) / 2, kChevronSide, kChevronSide), secondary);
  }
  // The count keeps to the right edge; the name takes what is left and is cut at its tail.
  double countX = width - kCountTrailing;
  if (!countText_.empty()) {
    const double countWidth = platform::Canvas::measureText(countText_, kCountFont).width;
    countX -= countWidth;
    const double countHeight = platform::TextLayout::lineHeight(kCountFont);
    const auto pill = platform::Rect::make(countX - 6, (height - countHeight) / 2 - 2, countWidth + 12, countHeight + 4);
    canvas.fillRoundedRect(pill, pill.height() / 2, platform::Appearance::resolve(NamedColor::systemRed, appearance));
    canvas.drawTextAt(countText_, {countX, (height - countHeight) / 2}, kCountFont, platform::Color{1, 1, 1, 1});
  }
  canvas.drawTextAt(MessageRowCell::truncate(label_, kNameFont, countX - kNameToCount - kNameX),
                    {kNameX, (height - platform::TextLayout::lineHeight(kNameFont)) / 2}, kNameFont, secondary);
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
