#include "app/AppsPanelRowCell.h"

#include "app/TextCase.h"
#include "app/UnicodeText.h"
#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"

#include <cmath>

namespace {

const platform::Font kTitleFont{13, platform::FontWeight::regular};
const platform::Font kSubtitleFont{11, platform::FontWeight::regular};
const platform::Font kCheckFont{13, platform::FontWeight::semibold};
const platform::Font kChevronFont{15, platform::FontWeight::regular};
const platform::Font kShortcutFont{12, platform::FontWeight::regular};
const platform::Font kHeaderFont{11, platform::FontWeight::semibold};
const platform::Font kBackTitleFont{13, platform::FontWeight::medium};
constexpr double kShortcutGap = 12;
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
  if (shortcut) x -= platform::TextLayout::width(shortcutText(), kShortcutFont) + kShortcutGap;
  if (showsChevron || isFolder) x -= platform::TextLayout::width(kChevron, kChevronFont) + kMarkGap;
  return x - kTitleTrail;
}

std::string AppsPanelRowCell::shortcutText() const { return shortcut ? "\u2318" + std::to_string(*shortcut) : ""; }

// Unlike the platform's tail truncation this keeps spaces before the "…" and gives nothing at
// all when there is no room, so a squeezed row shows a blank title rather than a lone "…".
std::string AppsPanelRowCell::truncate(std::string_view text, const platform::Font& font, double maxWidth) {
  if (maxWidth <= 0) return "";
  if (platform::TextLayout::width(text, font) <= maxWidth) return std::string(text);
  const std::string valid = UnicodeText::repaired(text);
  const std::vector<std::size_t> bounds = UnicodeText::characterBounds(valid);
  for (std::size_t kept = bounds.size() - 1; kept-- > 0;) {
    std::string candidate = valid.substr(0, bounds[kept]) + "\u2026";
    if (kept == 0 || platform::TextLayout::width(candidate, font) <= maxWidth) return candidate;
  }
  return "\u2026";
}

std::string AppsPanelRowCell::shownTitle() const {
  return truncate(title, isBack ? kBackTitleFont : kTitleFont, titleRightEdge() - kTitleX);
}

void AppsPanelRowCell::draw(platform::Canvas& canvas) {
  using platform::NamedColor;
  const platform::AppearanceName appearance = effectiveAppearance();
  const double width = frame().width();
  const double height = frame().height();
  if (isHeader) {
    const double line = platform::TextLayout::lineHeight(kHeaderFont);
    canvas.drawTextAt(TextCase::upper(title), platform::Point{kTitleX, (height - line) / 2}, kHeaderFont, platform::Appearance::resolve(NamedColor::secondaryLabel, appearance));
    return;
  }
  if (isSeparator) {
    // A 1-pt line at round(midY) + 0.5.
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

  if (isRunning) {
    canvas.fillOval(platform::Rect::make(5.5, height / 2 - 2.5, 5, 5),
                    selected ? platform::Appearance::resolve(NamedColor::alternateSelectedControlText, appearance)
                             : platform::Appearance::accentColor());
  }
  if (icon && icon->image && !icon->image->isEmpty()) {
    const platform::Rect dest = platform::Rect::make(kIconX, (height - kIconSide) / 2, kIconSide, kIconSide);
    const double opacity = isBack ? 0.7 : selected ? 0.95 : 1.0;
    // A tinted picture drawn at the row's opacity: the tint's own alpha times that opacity.
    if (icon->isTemplate && tintsTemplateIcon) {
      canvas.drawImageTinted(*icon->image, dest, text.withAlphaComponent(text.alpha * opacity));
    } else {
      // Drawn as it is, a template keeps its own (black) ink, the Back row's symbol too.
      canvas.drawImage(*icon->image, dest, opacity);
    }
  }

  double right = width - kRightInset;
  const auto trailing = [&](const char* mark, const platform::Font& font, platform::Color color) {
    const double markWidth = platform::TextLayout::width(mark, font);
    canvas.drawTextAt(mark, platform::Point{right - markWidth, (height - platform::TextLayout::lineHeight(font)) / 2}, font, color);
    right -= markWidth + kMarkGap;
  };
  if (isChecked) trailing(kCheck, kCheckFont, selected ? text : platform::Appearance::accentColor());
  if (shortcut) {
    const std::string number = shortcutText();
    const double markWidth = platform::TextLayout::width(number, kShortcutFont);
    canvas.drawTextAt(number, platform::Point{right - markWidth, (height - platform::TextLayout::lineHeight(kShortcutFont)) / 2},
                      kShortcutFont, secondary);
    right -= markWidth + kShortcutGap;
  }
  if (showsChevron || isFolder) trailing(kChevron, kChevronFont, secondary);

  const std::string shown = shownTitle();
  const double titleLine = platform::TextLayout::lineHeight(kTitleFont);
  const bool hasSubtitle = subtitle && !subtitle->empty();
  if (!hasSubtitle) {
    canvas.drawTextAt(shown, platform::Point{kTitleX, (height - titleLine) / 2}, isBack ? kBackTitleFont : kTitleFont,
                      isBack ? secondary : text);
    return;
  }
  // The title's box starts 1 pt above the middle and the subtitle's box ends 1 pt below it.
  canvas.drawTextAt(shown, platform::Point{kTitleX, height / 2 + 1}, kTitleFont, text);
  const platform::Color subtitleColor = brightSubtitle && !selected
                                            ? platform::Appearance::resolve(NamedColor::label, appearance).withAlphaComponent(0.75)
                                            : secondary;
  const std::string shownSubtitle = truncate(*subtitle, kSubtitleFont, right - kTitleTrail - kTitleX);
  canvas.drawTextAt(shownSubtitle, platform::Point{kTitleX, height / 2 - 1 - platform::TextLayout::lineHeight(kSubtitleFont)},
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
