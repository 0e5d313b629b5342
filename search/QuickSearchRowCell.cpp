#include "search/QuickSearchRowCell.h"

#include "app/UnicodeText.h"
#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <sstream>

namespace {

const platform::Font kSecondaryFont{12, platform::FontWeight::regular};
const platform::Font kTitleFont{14, platform::FontWeight::regular};
constexpr double kTitleSlack = 6;

double measure(const std::string& text, const platform::Font& font) { return platform::TextLayout::width(text, font); }

// A text's top y (y down) that centres its line on `midY`.
double centredBottom(double midY, const platform::Font& font) { return midY - platform::TextLayout::lineHeight(font) / 2; }

}  // namespace

QuickSearchRowCell::QuickSearchRowCell() { setIdentifier(reuseID); }

bool QuickSearchRowCell::isEmphasized() const {
  return platform::TableRowView::backgroundStyleOf(*this) == platform::BackgroundStyle::emphasized;
}

std::string QuickSearchRowCell::truncate(const std::string& text, double maxWidth,
                                         const std::function<double(const std::string&)>& width) {
  if (maxWidth <= 0) return "";
  if (width(text) <= maxWidth) return text;
  // Cut in the text as drawn (broken sequences read as U+FFFD), between whole characters.
  std::string kept = UnicodeText::repaired(text);
  std::vector<std::string> characters = UnicodeText::characters(kept);
  while (!characters.empty()) {
    if (width(kept + "\u2026") <= maxWidth) break;
    kept.resize(kept.size() - characters.back().size());
    characters.pop_back();
  }
  return kept + "\u2026";
}

QuickSearchRowCell::Placement QuickSearchRowCell::placement(bool emphasized) const {
  Placement out;
  out.emphasized = emphasized;
  const double midY = frame().height() / 2;
  if (icon) {
    const platform::Rect box = platform::Rect::make(leftPad, midY - iconW / 2, iconW, iconW);
    const platform::Size size = icon->size();
    if (size.width > 0 && size.height > 0) {
      const double scale = std::min(iconW / size.width, iconW / size.height);
      const double width = size.width * scale;
      const double height = size.height * scale;
      out.icon = platform::Rect::make(box.midX() - width / 2, box.midY() - height / 2, width, height);
    } else {
      out.icon = box;
    }
    out.iconOpacity = emphasized ? 0.95 : 1.0;
  }

  double right = frame().width() - rightPad;
  const double secondaryHeight = platform::TextLayout::lineHeight(kSecondaryFont);
  const auto placeRight = [&](const std::string& text) {
    const double width = measure(text, kSecondaryFont);
    const platform::Rect rect = platform::Rect::make(right - width, centredBottom(midY, kSecondaryFont), width, secondaryHeight);
    right -= width + rightPad;
    return rect;
  };
  if (shortcut) out.hint = placeRight("\u2318" + std::to_string(*shortcut));
  if (subtitle && !subtitle->empty()) out.subtitle = placeRight(*subtitle);

  const double available = right - kTitleX - kTitleSlack;
  const auto titleWidth = [](const std::string& text) { return measure(text, kTitleFont); };
  out.drawnTitle = titleWidth(title) > available ? truncate(title, available, titleWidth) : title;
  out.titleRect = platform::Rect::make(kTitleX, centredBottom(midY, kTitleFont), titleWidth(out.drawnTitle),
                                       platform::TextLayout::lineHeight(kTitleFont));
  return out;
}

void QuickSearchRowCell::draw(platform::Canvas& canvas) {
  using platform::NamedColor;
  const Placement placed = placement();
  const platform::AppearanceName appearance = effectiveAppearance();
  const NamedColor titleName = placed.emphasized ? NamedColor::alternateSelectedControlText : NamedColor::label;
  const NamedColor secondaryName =
      placed.emphasized ? NamedColor::alternateSelectedControlText : NamedColor::secondaryLabel;
  const platform::Color titleColor = platform::Appearance::resolve(titleName, appearance);
  const platform::Color secondary = platform::Appearance::resolve(secondaryName, appearance);

  // The icon keeps its own colours on the selection too; only its opacity follows it.
  if (icon && placed.icon) canvas.drawImage(*icon, *placed.icon, placed.iconOpacity);
  if (placed.hint) canvas.drawTextAt("\u2318" + std::to_string(*shortcut), placed.hint->origin, kSecondaryFont, secondary);
  if (placed.subtitle) canvas.drawTextAt(*subtitle, placed.subtitle->origin, kSecondaryFont, secondary);
  if (!placed.drawnTitle.empty()) canvas.drawTextAt(placed.drawnTitle, placed.titleRect.origin, kTitleFont, titleColor);
}

std::string QuickSearchRowCell::describe() const {
  const Placement placed = placement();
  std::ostringstream out;
  out << "QuickSearchRow \"" << placed.drawnTitle << "\"";
  if (placed.subtitle) out << " subtitle=\"" << *subtitle << "\"";
  if (shortcut) out << " \u2318" << *shortcut;
  if (placed.icon) out << " icon=" << placed.icon->width() << "x" << placed.icon->height();
  if (placed.emphasized) out << " selected";
  return out.str();
}
