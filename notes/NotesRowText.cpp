#include "notes/NotesRowText.h"

#include "app/UnicodeText.h"
#include "platform/TextLayout.h"

#include <vector>

namespace NotesRowText {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

}  // namespace

std::string truncate(std::string_view text, const platform::Font& font, double maxWidth) {
  if (maxWidth <= 0) return "";
  if (platform::TextLayout::width(text, font) <= maxWidth) return std::string(text);
  // Whole user-perceived characters come off the end, so a letter never loses its marks, a
  // conjunct its virama or an emoji sequence its joined parts.
  const std::string whole = UnicodeText::repaired(text);
  const std::vector<std::size_t> bounds = UnicodeText::characterBounds(whole);
  std::size_t kept = bounds.size() - 1;
  while (kept > 0) {
    --kept;
    if (platform::TextLayout::width(whole.substr(0, bounds[kept]) + std::string(kEllipsis), font) <= maxWidth) break;
  }
  return whole.substr(0, bounds[kept]) + std::string(kEllipsis);
}

void drawTitleAndPreview(platform::Canvas& canvas, const std::string& title, const std::string& preview, double left,
                         double textWidth, double height, platform::Color primary, platform::Color secondary) {
  using platform::TextLayout::lineHeight;
  const double middle = height / 2;
  const std::string shownTitle = truncate(title, kTitleFont, textWidth);
  if (preview.empty()) {
    canvas.drawTextAt(shownTitle, platform::Point{left, middle - lineHeight(kTitleFont) / 2}, kTitleFont, primary);
    return;
  }
  const std::string shownPreview = truncate(preview, kPreviewFont, textWidth);
  // The title starts 1 pt above the middle, the preview ends 1 pt below it.
  canvas.drawTextAt(shownTitle, platform::Point{left, middle + 1}, kTitleFont, primary);
  canvas.drawTextAt(shownPreview, platform::Point{left, middle - 1 - lineHeight(kPreviewFont)}, kPreviewFont, secondary);
}

double drawShortcut(platform::Canvas& canvas, int shortcut, double right, double height, platform::Color color) {
  const std::string text = "\u2318" + std::to_string(shortcut);
  const double width = platform::TextLayout::width(text, kShortcutFont);
  canvas.drawTextAt(text, platform::Point{right - width, height / 2 - platform::TextLayout::lineHeight(kShortcutFont) / 2},
                    kShortcutFont, color);
  return width;
}

}  // namespace NotesRowText
