#include "notes/NotesRowText.h"

#include "platform/TextLayout.h"

namespace NotesRowText {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Removes the last UTF-8 character.
void dropLastCharacter(std::string& text) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((byte & 0xC0) != 0x80) return;
  }
}

}  // namespace

std::string truncate(std::string_view text, const platform::Font& font, double maxWidth) {
  if (maxWidth <= 0) return "";
  if (platform::TextLayout::width(text, font) <= maxWidth) return std::string(text);
  std::string shortened(text);
  while (!shortened.empty()) {
    dropLastCharacter(shortened);
    if (platform::TextLayout::width(shortened + std::string(kEllipsis), font) <= maxWidth) break;
  }
  return shortened + std::string(kEllipsis);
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
