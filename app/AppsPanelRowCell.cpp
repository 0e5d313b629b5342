#include "app/AppsPanelRowCell.h"

#include "platform/Canvas.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"

#include <cmath>

namespace {

const platform::Font kTitleFont{13, platform::FontWeight::regular};
const platform::Font kSubtitleFont{11, platform::FontWeight::regular};
const platform::Font kCheckFont{13, platform::FontWeight::semibold};
const platform::Font kChevronFont{15, platform::FontWeight::regular};
constexpr const char* kCheck = "\u2713";
constexpr const char* kChevron = "\u203A";
constexpr double kMarkGap = 10;
constexpr double kTitleTrail = 6;

}  // namespace

bool AppsPanelRowCell::drawsSelected() const {
  const auto* rowView = dynamic_cast<const platform::TableRowView*>(superview());
  return rowView && rowView->isSelected() && rowView->isEmphasized();
}

double AppsPanelRowCell::titleRightEdge() const {
  double x = frame().width() - kRightInset;
  if (isChecked) x -= platform::TextLayout::width(kCheck, kCheckFont) + kMarkGap;
  if (showsChevron) x -= platform::TextLayout::width(kChevron, kChevronFont) + kMarkGap;
  return x - kTitleTrail;
}

std::string AppsPanelRowCell::shownTitle() const {
  return platform::TextLayout::truncateTail(title, kTitleFont, std::max(0.0, titleRightEdge() - kTitleX));
}

void AppsPanelRowCell::draw(platform::Canvas& canvas) {
  using platform::NamedColor;
  const platform::AppearanceName appearance = effectiveAppearance();
  const double width = frame().width();
  const double height = frame().height();
  if (isSeparator) {
    canvas.fillRect(platform::Rect::make(kIconX, std::round(height / 2), width - 2 * kIconX, 1),
                    platform::Appearance::resolve(NamedColor::separator, appearance));
    return;
  }
  const bool selected = drawsSelected();
  const platform::Color text = platform::Appearance::resolve(
      isDisabled ? NamedColor::secondaryLabel : selected ? NamedColor::alternateSelectedControlText : NamedColor::label,
      appearance);
  const platform::Color secondary = platform::Appearance::resolve(
      selected ? NamedColor::alternateSelectedControlText : NamedColor::secondaryLabel, appearance);

  if (icon && icon->image && !icon->image->isEmpty()) {
    const platform::Rect dest = platform::Rect::make(kIconX, (height - kIconSide) / 2, kIconSide, kIconSide);
    if (icon->isTemplate && tintsTemplateIcon) {
      platform::Color tint = text;
      tint.alpha *= selected ? 0.95 : 1.0;
      canvas.drawImageTinted(*icon->image, dest, tint);
    } else {
      canvas.drawImage(*icon->image, dest, selected ? 0.95 : 1.0);
    }
  }

  double right = width - kRightInset;
  const auto trailing = [&](const char* mark, const platform::Font& font, platform::Color color) {
    const double markWidth = platform::TextLayout::width(mark, font);
    const double baseline = (height - platform::TextLayout::lineHeight(font)) / 2 + platform::TextLayout::ascent(font);
    canvas.drawText(mark, platform::Point{right - markWidth, baseline}, font, color);
    right -= markWidth + kMarkGap;
  };
  if (isChecked) trailing(kCheck, kCheckFont, selected ? text : platform::Appearance::accentColor());
  if (showsChevron) trailing(kChevron, kChevronFont, secondary);

  const std::string shown = shownTitle();
  const double titleLine = platform::TextLayout::lineHeight(kTitleFont);
  const double titleAscent = platform::TextLayout::ascent(kTitleFont);
  const bool hasSubtitle = subtitle && !subtitle->empty();
  if (!hasSubtitle) {
    canvas.drawText(shown, platform::Point{kTitleX, (height - titleLine) / 2 + titleAscent}, kTitleFont, text);
    return;
  }
  // The title just above the middle, the subtitle just below it.
  canvas.drawText(shown, platform::Point{kTitleX, height / 2 - titleLine + titleAscent + 1}, kTitleFont, text);
  platform::Color subtitleColor = secondary;
  if (brightSubtitle && !selected) {
    subtitleColor = platform::Appearance::resolve(NamedColor::label, appearance);
    subtitleColor.alpha *= 0.75;
  }
  const std::string shownSubtitle = platform::TextLayout::truncateTail(*subtitle, kSubtitleFont, std::max(0.0, right - kTitleTrail - kTitleX));
  canvas.drawText(shownSubtitle, platform::Point{kTitleX, height / 2 + platform::TextLayout::ascent(kSubtitleFont)},
                  kSubtitleFont, subtitleColor);
}

std::string AppsPanelRowCell::describe() const {
  if (isSeparator) return View::describe() + " separator";
  std::string out = View::describe() + " \"" + title + "\"";
  if (subtitle && !subtitle->empty()) out += " sub=\"" + *subtitle + "\"";
  if (icon && !icon->symbolName.empty()) out += " icon=" + icon->symbolName;
  if (isChecked) out += " checked";
  if (showsChevron) out += " chevron";
  if (isDisabled) out += " disabled";
  return out;
}
