#include "platform/TextView.h"

#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

Font drawingFont(const TextFont& font) {
  return Font{font.pointSize, font.bold ? FontWeight::bold : FontWeight::regular};
}

Color drawingColor(const std::optional<TextColor>& color, AppearanceName appearance) {
  if (!color || color->kind == TextColor::Kind::pattern) return Appearance::resolve(NamedColor::text, appearance);
  if (color->kind == TextColor::Kind::catalog) return Appearance::resolve(color->named, appearance);
  return color->components;
}

}  // namespace

TextView::TextView(const Rect& frame) : View(frame), menu_(std::make_unique<Menu>()) {}

TextView::~TextView() = default;

void TextView::setFont(const TextFont& font) {
  font_ = font;
  typingAttributes_.font = font;
}

void TextView::setString(std::string text) {
  TextAttributes attributes;
  attributes.font = font_;
  setAttributedString(AttributedString(std::move(text), attributes));
}

void TextView::setAttributedString(AttributedString text) {
  storage_ = std::move(text);
  setSelectedRange(TextRange{storage_.length(), 0});
  setNeedsDisplay();
}

void TextView::setSelectedRanges(std::vector<TextRange> ranges) {
  if (ranges.empty()) ranges.push_back(TextRange{});
  for (TextRange& range : ranges) {
    range.location = std::min(range.location, storage_.length());
    range.length = std::min(range.length, storage_.length() - range.location);
  }
  selectedRanges_ = std::move(ranges);
  // Typing continues in the style of the text before the caret, as text views do.
  const TextRange first = selectedRanges_.front();
  if (storage_.length() > 0) {
    const std::size_t probe = first.location > 0 ? first.location - 1 : 0;
    typingAttributes_ = storage_.attributes(first.length > 0 ? first.location : probe);
  }
  setNeedsDisplay();
}

bool TextView::shouldChangeText(const std::vector<TextRange>& ranges, const std::vector<std::string>* replacements) {
  if (!editable_) return false;
  return !shouldChangeTextInRanges || shouldChangeTextInRanges(ranges, replacements);
}

void TextView::didChangeText() {
  setNeedsDisplay();
  if (onTextDidChange) onTextDidChange();
}

bool TextView::insertText(std::string_view text) {
  const TextRange range = selectedRanges_.front();
  const std::vector<std::string> replacement{std::string(text)};
  if (!shouldChangeText({range}, &replacement)) return false;
  TextAttributes attributes = typingAttributes_;
  if (!richText_) attributes = TextAttributes{.font = font_};
  storage_.replace(range, AttributedString(std::string(text), attributes));
  const TextAttributes keep = typingAttributes_;
  setSelectedRange(TextRange{range.location + text.size(), 0});
  typingAttributes_ = keep;
  didChangeText();
  return true;
}

bool TextView::readSelection(Pasteboard& pasteboard) {
  const std::optional<std::string> text = pasteboard.string();
  if (!text) return false;
  return insertText(*text);
}

bool TextView::paste() {
  if (!editable_) return false;
  return readSelection(Pasteboard::general());
}

void TextView::willOpenMenu(Menu&, const Event&) {}

void TextView::didCloseMenu(Menu&, const Event*) {}

void TextView::showContextMenu(const Event& event) {
  willOpenMenu(*menu_, event);
  didCloseMenu(*menu_, &event);
}

bool TextView::deleteBackward() {
  TextRange range = selectedRanges_.front();
  if (range.length == 0) {
    if (range.location == 0) return false;
    // Back to the start of the code point before the caret.
    const std::string& text = storage_.string();
    std::size_t start = range.location - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    range = TextRange{start, range.location - start};
  }
  const std::vector<std::string> replacement{std::string()};
  if (!shouldChangeText({range}, &replacement)) return false;
  storage_.replace(range, AttributedString());
  const TextAttributes keep = typingAttributes_;
  setSelectedRange(TextRange{range.location, 0});
  typingAttributes_ = keep;
  didChangeText();
  return true;
}

bool TextView::keyDown(const Event& event) {
  if (event.keyCode == KeyCode::escape) return doCommandBy && doCommandBy(TextViewCommand::cancelOperation);
  if (!editable_) return false;
  const std::uint64_t modifiers = event.modifierFlags & ModifierFlag::shiftControlOptionCommand;
  if (modifiers & (ModifierFlag::command | ModifierFlag::control)) return false;
  // Tab is text here; Shift-Tab (and Control-Tab, above) leave for the previous (next) control.
  if (event.keyCode == KeyCode::tab && (modifiers & ModifierFlag::shift)) return false;
  if (event.keyCode == KeyCode::deleteKey) {
    if (doCommandBy && doCommandBy(TextViewCommand::deleteBackward)) return true;
    return deleteBackward();
  }
  if (event.characters.empty()) return false;
  if (event.keyCode == KeyCode::returnKey) return insertText("\n");
  return insertText(event.characters);
}

bool TextView::performKeyEquivalent(const Event& event) {
  const std::uint64_t modifiers = event.modifierFlags & ModifierFlag::shiftControlOptionCommand;
  if (modifiers == ModifierFlag::command && event.charactersIgnoringModifiers == "v" && editable_) {
    (void)paste();
    return true;
  }
  return View::performKeyEquivalent(event);
}

void TextView::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const AppearanceName appearance = effectiveAppearance();
  const std::string& text = storage_.string();
  double x = inset_.width;
  double lineTop = inset_.height;
  double lineHeight = TextLayout::lineHeight(drawingFont(font_));
  double ascent = TextLayout::ascent(drawingFont(font_));
  // One pass per line: the tallest font of the line sets its height.
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    const std::size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
    // The CR of a CRLF pair belongs to the line break, as the system's text views take it.
    const std::size_t drawnEnd = lineEnd > lineStart && text[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
    storage_.enumerateAttributes(TextRange{lineStart, drawnEnd - lineStart}, [&](const TextAttributes& a, TextRange) {
      const Font font = drawingFont(a.font.value_or(font_));
      lineHeight = std::max(lineHeight, TextLayout::lineHeight(font));
      ascent = std::max(ascent, TextLayout::ascent(font));
    });
    storage_.enumerateAttributes(TextRange{lineStart, drawnEnd - lineStart}, [&](const TextAttributes& a, TextRange r) {
      if (a.attachment && a.attachment->image) {
        const Rect bounds = a.attachment->bounds.isEmpty()
                                ? Rect::make(0, 0, a.attachment->image->size().width, a.attachment->image->size().height)
                                : a.attachment->bounds;
        canvas.drawImage(*a.attachment->image, Rect::make(x, lineTop, bounds.width(), bounds.height()));
        x += bounds.width();
        lineHeight = std::max(lineHeight, bounds.height());
        return;
      }
      const Font font = drawingFont(a.font.value_or(font_));
      const Color color = drawingColor(a.foregroundColor, appearance);
      const std::string_view piece = std::string_view(text).substr(r.location, r.length);
      canvas.drawText(piece, Point{x, lineTop + ascent}, font, color);
      const double width = TextLayout::width(piece, font);
      if (a.underlineStyle.value_or(0) != 0) {
        canvas.strokeLine(Point{x, lineTop + ascent + 2}, Point{x + width, lineTop + ascent + 2}, color);
      }
      if (a.strikethroughStyle.value_or(0) != 0) {
        const double middle = lineTop + ascent - TextLayout::ascent(font) / 3;
        canvas.strokeLine(Point{x, middle}, Point{x + width, middle}, color);
      }
      x += width;
    });
    if (lineEnd >= text.size()) break;
    lineStart = lineEnd + 1;
    lineTop += lineHeight;
    x = inset_.width;
    lineHeight = TextLayout::lineHeight(drawingFont(font_));
    ascent = TextLayout::ascent(drawingFont(font_));
  }
}

}  // namespace platform
