#include "platform/TextField.h"

#include "platform/Event.h"
#include "platform/Pasteboard.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unicode/utf8.h>

namespace platform {

namespace Edit = TextEditingLogic;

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
  undoState_.reset();
  redoState_.reset();
  typingRun_ = false;
  setNeedsDisplay();
}

std::optional<TextField::Selection> TextField::selection() const {
  if (!selection_) return std::nullopt;
  return Selection{selection_->start(), selection_->length()};
}

void TextField::selectText() {
  if (!isSelectable()) return;
  setEditingSelection({0, text_.size()});
}

void TextField::setSelection(Selection selection) {
  selection.start = std::min(selection.start, text_.size());
  selection.length = std::min(selection.length, text_.size() - selection.start);
  setEditingSelection({selection.start, selection.start + selection.length});
}

void TextField::setEditingSelection(Edit::Selection selection) {
  selection_ = Edit::clamped(text_, selection);
  typingRun_ = false;
  setNeedsDisplay();
}

Edit::State TextField::editingState() const {
  return {text_, selection_.value_or(Edit::Selection::at(text_.size()))};
}

void TextField::commitEdit(Edit::State next, EditKind kind) {
  if (next.text == text_) {
    selection_ = next.selection;
    setNeedsDisplay();
    return;
  }
  if (kind != EditKind::typing || !typingRun_ || !undoState_) undoState_ = editingState();
  redoState_.reset();
  text_ = std::move(next.text);
  selection_ = next.selection;
  typingRun_ = kind == EditKind::typing;
  setNeedsDisplay();
  if (onTextChange_) onTextChange_();
}

void TextField::restore(Edit::State state) {
  text_ = std::move(state.text);
  selection_ = Edit::clamped(text_, state.selection);
  typingRun_ = false;
  setNeedsDisplay();
  if (onTextChange_) onTextChange_();
}

std::size_t TextField::insertText(std::string_view text) {
  const Edit::State before = editingState();
  commitEdit(Edit::replacingSelection(before, text), EditKind::other);
  return Edit::clamped(before.text, before.selection).start();
}

void TextField::typeText(std::string_view text) { commitEdit(Edit::replacingSelection(editingState(), text), EditKind::typing); }

void TextField::insertPastedText(std::string_view text) {
  commitEdit(Edit::replacingSelection(editingState(), text), EditKind::other);
}

bool TextField::performEditCommand(Edit::Command command) {
  if (!editable_ || !enabled_) return false;
  const Edit::State state = editingState();
  switch (command) {
    case Edit::Command::cut:
    case Edit::Command::copy: {
      if (!allowsCopying()) return false;
      if (state.selection.isEmpty()) return true;
      Pasteboard& pasteboard = Pasteboard::general();
      pasteboard.clearContents();
      (void)pasteboard.setString(Edit::selectedText(state));
      if (command == Edit::Command::cut) commitEdit(Edit::replacingSelection(state, ""), EditKind::other);
      return true;
    }
    case Edit::Command::paste:
      if (const auto pasted = Pasteboard::general().string(); pasted && !pasted->empty()) insertPastedText(*pasted);
      return true;
    case Edit::Command::selectAll:
      setEditingSelection({0, text_.size()});
      return true;
    case Edit::Command::undo:
      if (!undoState_) return true;
      redoState_ = state;
      restore(*std::exchange(undoState_, std::nullopt));
      return true;
    case Edit::Command::redo:
      if (!redoState_) return true;
      undoState_ = state;
      restore(*std::exchange(redoState_, std::nullopt));
      return true;
    case Edit::Command::deleteBackward:
      commitEdit(Edit::deletingBackward(state), EditKind::other);
      return true;
    case Edit::Command::deleteForward:
      commitEdit(Edit::deletingForward(state), EditKind::other);
      return true;
    case Edit::Command::move:
      return false;  // moves come with their direction through the keys
  }
  return false;
}

bool TextField::validateEditCommand(Edit::Command command) const {
  if (!editable_ || !enabled_) return false;
  const Edit::State state = editingState();
  switch (command) {
    case Edit::Command::cut:
    case Edit::Command::copy: return allowsCopying() && !state.selection.isEmpty();
    case Edit::Command::paste: {
      const auto pasted = Pasteboard::general().string();
      return pasted && !pasted->empty();
    }
    case Edit::Command::selectAll: return true;
    case Edit::Command::undo: return undoState_.has_value();
    case Edit::Command::redo: return redoState_.has_value();
    case Edit::Command::deleteBackward:
    case Edit::Command::deleteForward: return true;
    case Edit::Command::move: return false;
  }
  return false;
}

bool TextField::performKeyCommand(const Edit::KeyCommand& command) {
  if (command.command != Edit::Command::move) return performEditCommand(command.command);
  setEditingSelection(Edit::moved(text_, editingState().selection, command.move, command.extend, wordBreaks()));
  return true;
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
  if (!isSelectable() || !enabled_) return View::mouseDown(event);
  // The window made it the first responder; an editable field also takes the click's place.
  if (editable_ && !wraps()) placeCaretForClick(event, editingTextX());
}

void TextField::placeCaretForClick(const Event& event, double textX) {
  const double x = convertFromWindow(event.locationInWindow).x - textX;
  const std::size_t offset =
      Edit::offsetNearest(text_, x, [this](std::string_view prefix) { return TextLayout::width(displayedForm(prefix), font_); });
  if (event.clickCount >= 2) return setEditingSelection(Edit::wordAt(text_, offset, wordBreaks()));
  if ((event.modifierFlags & ModifierFlag::shift) && selection_) {
    // Shift extends from the end of the selection away from the click.
    const std::size_t anchor = offset < selection_->start() ? selection_->end() : selection_->start();
    return setEditingSelection({anchor, offset});
  }
  setEditingSelection(Edit::Selection::at(offset));
}

bool TextField::keyDown(const Event& event) {
  if (!editable_ || !enabled_) return View::keyDown(event);
  if (const auto command = Edit::commandForKey(event.keyCode, event.characters, event.modifierFlags)) {
    return performKeyCommand(*command);
  }
  if (event.modifierFlags & (ModifierFlag::command | ModifierFlag::control)) return false;
  if (event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter) {
    if (action_) action_();
    return true;
  }
  if (event.keyCode == KeyCode::escape || event.keyCode == KeyCode::tab) return false;
  // Keys a field has no use for (Page Up, Page Down) go on to the views around it.
  if (!Edit::isInsertableText(event.characters)) return View::keyDown(event);
  typeText(event.characters);
  return true;
}

bool TextField::showsEditing() const {
  const Window* owner = window();
  return editable_ && owner && owner->firstResponder() == this && owner->isKeyWindow();
}

double TextField::displayedWidth(std::size_t offset) const {
  return TextLayout::width(displayedForm(std::string_view(text_).substr(0, std::min(offset, text_.size()))), font_);
}

double TextField::alignedTextX(double lineWidth) const {
  if (alignment_ == TextAlignment::center) return (frame().width() - lineWidth) / 2;
  if (alignment_ == TextAlignment::right) return frame().width() - horizontalInset() - lineWidth;
  return horizontalInset();
}

double TextField::editingTextX() const {
  const double inset = horizontalInset();
  const double x = alignedTextX(TextLayout::width(displayedText(), font_));
  if (!showsEditing() || wraps()) return x;
  // A caret past the right edge moves the text left until it shows.
  const double caret = x + displayedWidth(editingState().selection.caret);
  const double rightEdge = frame().width() - inset - 1;
  return caret > rightEdge ? x - (caret - rightEdge) : x;
}

void TextField::draw(Canvas& canvas) {
  const AppearanceName appearance = effectiveAppearance();
  const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
  if (drawsBackground_) canvas.fillRect(whole, backgroundColor_.resolve(appearance));
  const bool focused = showsEditing();
  if (bordered_) {
    canvas.strokeRect(whole.insetBy(0.5, 0.5), Appearance::resolve(NamedColor::separator, appearance).red < 0.5
                                                     ? Color::black(0.2)
                                                     : Color::white(0.2));
  }
  if (focused) canvas.strokeRoundedRect(whole.insetBy(1, 1), 3, Appearance::resolve(NamedColor::keyboardFocusIndicator, appearance), 2);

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
  auto saved = canvas.save();
  canvas.clip(Rect::make(inset, 0, std::max(0.0, frame().width() - 2 * inset), frame().height()));
  if (showsEditing() && !wraps()) {
    // One line being edited: drawn from where editing places it, with the selection under the
    // text and the caret over it.
    const double x = editingTextX();
    const Edit::Selection marked = editingState().selection;
    if (!marked.isEmpty()) {
      Color mark = Appearance::accentColor();
      mark.alpha = 0.3;
      const double from = displayedWidth(marked.start());
      canvas.fillRect(Rect::make(x + from, top, displayedWidth(marked.end()) - from, lineHeight), mark);
    }
    if (showsPlaceholder) {
      canvas.drawText(placeholder_, Point{alignedTextX(TextLayout::width(placeholder_, font_)), top + ascent}, font_, color);
    } else {
      canvas.drawText(displayedText(), Point{x, top + ascent}, font_, color);
    }
    if (marked.isEmpty()) {
      const double caret = std::round(x + displayedWidth(marked.caret)) + 0.5;
      canvas.strokeLine(Point{caret, top}, Point{caret, top + lineHeight}, textColor_.resolve(appearance));
    }
    return;
  }
  for (const auto& line : lines) {
    canvas.drawText(line, Point{alignedTextX(TextLayout::width(line, font_)), top + ascent}, font_, color);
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
