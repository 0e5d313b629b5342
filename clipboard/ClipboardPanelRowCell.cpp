#include "clipboard/ClipboardPanelRowCell.h"

#include "app/TintedSymbolImage.h"
#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardPreviewLayout.h"
#include "platform/Canvas.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"

#include <sstream>

namespace {

namespace L = ClipboardPreviewLayout;

const platform::Font kTextFont{13, platform::FontWeight::regular};
const platform::Font kHintFont{11, platform::FontWeight::regular};
constexpr double kGlyphSide = 12;
constexpr double kDot = 7;
constexpr double kHintGap = 10;

double textWidth(const std::string& text, const platform::Font& font) { return platform::TextLayout::width(text, font); }

}  // namespace

void ClipboardPanelRowCell::configure(const ClipboardEntry& entry, std::optional<int> shortcutNumber,
                                      platform::ImageRef rowImage, bool isTagged) {
  isImage = entry.kind == ClipboardKind::image;
  isFiles = entry.kind == ClipboardKind::files;
  preview = L::rowText(entry);
  pinned = entry.pinned;
  snippet = entry.isSnippet;
  copies = entry.numberOfCopies;
  shortcut = shortcutNumber;
  image = std::move(rowImage);
  tagged = isTagged;
  setNeedsDisplay();
}

bool ClipboardPanelRowCell::isEmphasized() const {
  const auto* rowView = dynamic_cast<const platform::TableRowView*>(superview());
  return rowView && rowView->isSelected() && rowView->isEmphasized();
}

double ClipboardPanelRowCell::textRight() const {
  double right = frame().width() - L::kRightPad;
  if (shortcut) right -= textWidth("\u2318" + std::to_string(*shortcut), kHintFont) + kHintGap;
  if (copies >= 2) right -= textWidth("\u00D7" + std::to_string(copies), kHintFont) + kHintGap;
  if (tagged) right -= kDot + kHintGap;
  return right;
}

double ClipboardPanelRowCell::drawnTextStart() const { return L::textStart(image != nullptr); }

std::string ClipboardPanelRowCell::drawnText() const {
  const double room = textRight() - drawnTextStart() - L::kGap;
  if (textWidth(preview, kTextFont) <= room) return preview;
  return L::truncate(preview, room, [](const std::string& text) { return textWidth(text, kTextFont); });
}

void ClipboardPanelRowCell::draw(platform::Canvas& canvas) {
  using platform::NamedColor;
  const platform::AppearanceName appearance = effectiveAppearance();
  const bool emphasized = isEmphasized();
  const platform::Color primary =
      platform::Appearance::resolve(emphasized ? NamedColor::alternateSelectedControlText : NamedColor::label, appearance);
  const platform::Color secondary = platform::Appearance::resolve(
      emphasized ? NamedColor::alternateSelectedControlText : NamedColor::secondaryLabel, appearance);
  const double midY = frame().height() / 2;

  const char* glyph = snippet ? "bookmark.fill" : pinned ? "pin.fill" : nullptr;
  if (glyph) {
    if (auto picture = tintedSymbolImage(glyph, kGlyphSide, primary)) {
      canvas.drawImage(*picture, platform::Rect::make(L::kLeftPad, midY - kGlyphSide / 2, kGlyphSide, kGlyphSide));
    }
  }
  if (image) {
    const double width = L::rowImageWidth(image->size());
    // In its own colours on the selection too, a little lighter.
    canvas.drawImage(*image, platform::Rect::make(L::kLeftPad + L::kPinW, midY - L::kImageHeight / 2, width, L::kImageHeight),
                     emphasized ? 0.95 : 1);
  }

  double right = frame().width() - L::kRightPad;
  const double hintHeight = platform::TextLayout::lineHeight(kHintFont);
  const double hintBottom = midY - hintHeight / 2;
  const auto hint = [&](const std::string& text) {
    const double width = textWidth(text, kHintFont);
    canvas.drawTextAt(text, platform::Point{right - width, hintBottom}, kHintFont, secondary);
    right -= width + kHintGap;
  };
  if (shortcut) hint("\u2318" + std::to_string(*shortcut));
  if (copies >= 2) hint("\u00D7" + std::to_string(copies));
  if (tagged) {
    const platform::Color dot =
        platform::Appearance::resolve(emphasized ? NamedColor::alternateSelectedControlText : NamedColor::controlAccent, appearance);
    canvas.fillOval(platform::Rect::make(right - kDot, midY - kDot / 2, kDot, kDot), dot);
    right -= kDot + kHintGap;
  }

  const std::string text = drawnText();
  if (text.empty()) return;
  canvas.drawTextAt(text, platform::Point{drawnTextStart(), midY - platform::TextLayout::lineHeight(kTextFont) / 2}, kTextFont,
                    primary);
}

std::string ClipboardPanelRowCell::describe() const {
  std::ostringstream out;
  out << "ClipboardRow \"" << drawnText() << "\"";
  if (image) out << " image=" << L::rowImageWidth(image->size()) << "x" << L::kImageHeight;
  if (snippet) out << " glyph=bookmark.fill";
  else if (pinned) out << " glyph=pin.fill";
  if (shortcut) out << " \u2318" << *shortcut;
  if (copies >= 2) out << " \u00D7" << copies;
  if (tagged) out << " merge-dot";
  return out.str();
}
