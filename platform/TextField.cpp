#include "platform/TextField.h"

#include "platform/Event.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unicode/utf8.h>

namespace platform {
namespace {

// Byte offset where the code point before `end` starts.
std::size_t previousCodePoint(const std::string& text, std::size_t end) {
  if (end == 0) return 0;
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return start;
}

bool isTypedText(const std::string& characters) {
  if (characters.empty()) return false;
  const auto first = static_cast<unsigned char>(characters.front());
  return first >= 0x20 && first != 0x7F;
}

}  // namespace

std::unique_ptr<TextField> TextField::label(std::string text) {
  auto label = std::make_unique<TextField>();
  label->setStringValue(std::move(text));
  label->setFrameSize(label->intrinsicContentSize());
  return label;
}

std::unique_ptr<TextField> TextField::wrappingLabel(std::string text) {
  auto label = std::make_unique<TextField>();
  label->setLineBreakMode(LineBreakMode::wordWrapping);
  label->setMaximumNumberOfLines(0);
  label->setSelectable(true);
  label->setStringValue(std::move(text));
  label->setFrameSize(label->intrinsicContentSize());
  return label;
}

std::unique_ptr<TextField> TextField::field(std::string text) {
  auto field = std::make_unique<TextField>();
  field->setEditable(true);
  field->setBordered(true);
  field->setDrawsBackground(true);
  field->setLineBreakMode(LineBreakMode::clipping);
  field->setStringValue(std::move(text));
  field->setFrameSize(Size{96, field->intrinsicContentSize().height});
  return field;
}

void TextField::setStringValue(std::string text) {
  text_ = std::move(text);
  selection_.reset();
}

void TextField::selectText() {
  if (!isSelectable()) return;
  selection_ = Selection{0, text_.size()};
}

void TextField::setSelection(Selection selection) {
  selection.start = std::min(selection.start, text_.size());
  selection.length = std::min(selection.length, text_.size() - selection.start);
  selection_ = selection;
}

std::size_t TextField::insertText(std::string_view text) {
  const std::size_t start = selection_ ? selection_->start : text_.size();
  text_.replace(start, selection_ ? selection_->length : 0, text);
  selection_ = Selection{start + text.size(), 0};
  if (onTextChange_) onTextChange_();
  return start;
}

double TextField::horizontalInset() const { return bordered_ || editable_ ? 4 : kPadding; }

double TextField::verticalInset() const { return bordered_ ? 3 : 0; }

bool TextField::wraps() const {
  return (lineBreakMode_ == LineBreakMode::wordWrapping || lineBreakMode_ == LineBreakMode::charWrapping) &&
         maxLines_ != 1;
}

std::vector<std::string> TextField::layoutLines(std::optional<double> width) const {
  const std::string shown = displayedText();
  const double usable = width.value_or(frame().width()) - 2 * horizontalInset();
  if (wraps()) return TextLayout::wrap(shown, font_, usable, maxLines_);
  if (lineBreakMode_ == LineBreakMode::truncatingTail) return {TextLayout::truncateTail(shown, font_, usable)};
  if (lineBreakMode_ == LineBreakMode::truncatingMiddle) return {TextLayout::truncateMiddle(shown, font_, usable)};
  return {shown};
}

Size TextField::cellSize(double width) const {
  const auto lines = layoutLines(width);
  double widest = 0;
  for (const auto& line : lines) widest = std::max(widest, TextLayout::width(line, font_));
  const double lineHeight = TextLayout::lineHeight(font_);
  return Size{std::ceil(widest) + 2 * horizontalInset(),
              std::ceil(static_cast<double>(std::max<std::size_t>(lines.size(), 1)) * lineHeight) + 2 * verticalInset()};
}

Size TextField::intrinsicContentSize() const {
  const double lineHeight = TextLayout::lineHeight(font_);
  if (editable_) return Size{kNoIntrinsicMetric, std::ceil(lineHeight) + 2 * verticalInset()};
  const std::string shown = displayedText();
  if (wraps() && preferredMaxLayoutWidth_ > 0) {
    const Size cell = cellSize(preferredMaxLayoutWidth_);
    return Size{std::min(cell.width, preferredMaxLayoutWidth_), cell.height};
  }
  if (wraps()) {
    // Without a layout width a wrapping label keeps explicit line breaks only.
    return cellSize(std::ceil(TextLayout::width(shown, font_)) + 2 * horizontalInset() + 1);
  }
  return Size{std::ceil(TextLayout::width(shown, font_)) + 2 * horizontalInset(),
              std::ceil(lineHeight) + 2 * verticalInset()};
}

Size TextField::fittingSize() const {
  Size size = View::fittingSize();
  if (wraps() && fixedWidth()) size.height = cellSize(*fixedWidth()).height;
  if (fixedHeight()) size.height = *fixedHeight();
  return size;
}

void TextField::didBecomeFirstResponder() {
  if (editable_) selectText();
}

void TextField::mouseDown(const Event& event) {
  if (isSelectable() && enabled_) return;  // the window made it the first responder
  View::mouseDown(event);
}

bool TextField::keyDown(const Event& event) {
  if (!editable_ || !enabled_) return View::keyDown(event);
  if (event.modifierFlags & (ModifierFlag::command | ModifierFlag::control)) return false;
  if (event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter) {
    if (action_) action_();
    return true;
  }
  if (event.keyCode == KeyCode::escape || event.keyCode == KeyCode::tab) return false;
  if (event.keyCode == KeyCode::deleteKey) {
    if (selection_ && selection_->length > 0) {
      text_.erase(selection_->start, selection_->length);
    } else if (!text_.empty()) {
      const std::size_t end = selection_ ? selection_->start : text_.size();
      const std::size_t start = previousCodePoint(text_, end);
      text_.erase(start, end - start);
    }
    selection_.reset();
    if (onTextChange_) onTextChange_();
    return true;
  }
  if (!isTypedText(event.characters)) return false;
  if (selection_) {
    text_.replace(selection_->start, selection_->length, event.characters);
    selection_.reset();
  } else {
    text_ += event.characters;
  }
  if (onTextChange_) onTextChange_();
  return true;
}

void TextField::draw(Canvas& canvas) {
  const AppearanceName appearance = effectiveAppearance();
  const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
  if (drawsBackground_) canvas.fillRect(whole, backgroundColor_.resolve(appearance));
  const Window* owner = window();
  const bool focused = owner && owner->firstResponder() == this && owner->isKeyWindow();
  if (bordered_) {
    canvas.strokeRect(whole.insetBy(0.5, 0.5), Appearance::resolve(NamedColor::separator, appearance).red < 0.5
                                                     ? Color::black(0.2)
                                                     : Color::white(0.2));
  }
  if (focused && editable_) canvas.strokeRoundedRect(whole.insetBy(1, 1), 3, Appearance::resolve(NamedColor::keyboardFocusIndicator, appearance), 2);

  const bool showsPlaceholder = text_.empty() && !placeholder_.empty();
  std::vector<std::string> lines = showsPlaceholder ? std::vector<std::string>{placeholder_} : layoutLines();
  // On a selected row of an active list the system's own text colours turn white.
  const bool onSelection = textColor_.named && TableRowView::backgroundStyleOf(*this) == BackgroundStyle::emphasized;
  const Color color = showsPlaceholder ? Appearance::resolve(NamedColor::placeholderText, appearance)
                      : !enabled_      ? Appearance::resolve(NamedColor::tertiaryLabel, appearance)
                      : onSelection    ? Appearance::resolve(NamedColor::alternateSelectedControlText, appearance)
                                       : textColor_.resolve(appearance);
  const double lineHeight = TextLayout::lineHeight(font_);
  const double ascent = TextLayout::ascent(font_);
  const double inset = horizontalInset();
  double top = bordered_ ? (frame().height() - lineHeight * static_cast<double>(lines.size())) / 2 : verticalInset();
  if (focused && selection_ && selection_->length > 0 && !lines.empty()) {
    const double selected = TextLayout::width(displayedText().substr(0, std::min(selection_->length, displayedText().size())), font_);
    Color mark = Appearance::accentColor();
    mark.alpha = 0.3;
    canvas.fillRect(Rect::make(inset, top, std::min(selected, frame().width() - 2 * inset), lineHeight), mark);
  }
  auto saved = canvas.save();
  canvas.clip(Rect::make(inset, 0, std::max(0.0, frame().width() - 2 * inset), frame().height()));
  for (const auto& line : lines) {
    const double width = TextLayout::width(line, font_);
    double x = inset;
    if (alignment_ == TextAlignment::center) x = (frame().width() - width) / 2;
    if (alignment_ == TextAlignment::right) x = frame().width() - inset - width;
    canvas.drawText(line, Point{x, top + ascent}, font_, color);
    top += lineHeight;
  }
}

std::string TextField::describe() const {
  std::string out = View::describe() + " \"" + displayedText() + "\"";
  if (!placeholder_.empty() && text_.empty()) out += " placeholder=\"" + placeholder_ + "\"";
  if (editable_) out += " editable";
  if (!enabled_) out += " disabled";
  return out;
}

}  // namespace platform
