/*
 * Shows and edits a string as a label, wrapping label or one-line editable field, keeping the
 * text, an optional selection in byte offsets, and one undo and one redo state. Keys and menu
 * commands build a new state with the TextEditingLogic functions and pass it to commitEdit, which
 * records undo, stores the state and then runs the change callback; undo and redo go through
 * restore instead. Drawing and clicks in a one-line field both take their geometry from
 * editingRun, so a click lands on the character drawn there. Long text is measured in pieces
 * around the part that shows, not as a whole.
 */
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

// The text goes in before the frame is sized, because intrinsicContentSize measures the text
// already held.
std::unique_ptr<TextField> TextField::label(std::string text) {
  auto label = std::make_unique<TextField>();
  label->setStringValue(std::move(text));
  label->setFrameSize(label->intrinsicContentSize());
  return label;
}

std::unique_ptr<TextField> TextField::wrappingLabel(std::string text) {
  auto label = std::make_unique<TextField>();
  label->setLineBreakMode(LineBreakMode::wordWrapping);
  // wraps() is false for a limit of exactly 1, so a wrapping label needs another value here as
  // well as a wrapping line break mode.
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
  // The width has to be given outright: an editable field's intrinsic width is kNoIntrinsicMetric,
  // and its height alone comes from the font.
  field->setFrameSize(Size{96, field->intrinsicContentSize().height});
  return field;
}

// Replacing the text from code drops the selection and both history states, whose offsets and text
// belong to the old string. It does not run onTextChange_, so a callback may call it without being
// called again.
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

// Offsets and lengths are in bytes. The length is limited to what is left after the start, so the
// sum cannot overflow: in a 5-byte text, start 3 with length 10 selects bytes 3 to 5.
void TextField::setSelection(Selection selection) {
  selection.start = std::min(selection.start, text_.size());
  selection.length = std::min(selection.length, text_.size() - selection.start);
  setEditingSelection({selection.start, selection.start + selection.length});
}

void TextField::setEditingSelection(Edit::Selection selection) {
  selection_ = Edit::clamped(text_, selection);
  // Placing the caret or selection ends the run of typing, so the next typed character begins a
  // new undo step even if the caret ends up where it was.
  typingRun_ = false;
  setNeedsDisplay();
}

// With no selection stored, editing acts as if the caret stood at the end of the text. The
// fallback is computed for each call and is not written to selection_.
Edit::Selection TextField::editingSelection() const { return selection_.value_or(Edit::Selection::at(text_.size())); }

Edit::State TextField::editingState() const { return {text_, editingSelection()}; }

namespace {

// After an edit the insertion point is on a character boundary: after the character it was left
// inside, so what was typed stays before it.
Edit::Selection settled(std::string_view text, Edit::Selection selection) {
  if (!selection.isEmpty()) return Edit::clamped(text, selection);
  return Edit::Selection::at(Edit::characterEndAtOrAfter(text, selection.caret));
}

}  // namespace

// The common path for edits to the text. The selection is settled against the new text first,
// since the edit may have joined the inserted characters with those that follow.
void TextField::commitEdit(Edit::State next, EditKind kind) {
  next.selection = settled(next.text, next.selection);
  if (next.text == text_) {
    // An edit that leaves the text as it was, such as Delete at the very start, moves the
    // selection at most: it makes no undo step, keeps redo and does not report a change.
    selection_ = next.selection;
    setNeedsDisplay();
    return;
  }
  // This has to run before text_ is overwritten, as it saves the state to return to. Within a run
  // of typing the first saved state is kept: typing "a", "b", "c" into an empty field saves the
  // empty state once, and one undo removes all three. Other kinds of edit save a state each time,
  // replacing the one before.
  if (kind != EditKind::typing || !typingRun_ || !undoState_) undoState_ = editingState();
  redoState_.reset();
  text_ = std::move(next.text);
  selection_ = next.selection;
  typingRun_ = kind == EditKind::typing;
  setNeedsDisplay();
  // The callback comes last, when text, selection and history are already consistent, so it can
  // read the field or set a new string.
  if (onTextChange_) onTextChange_();
}

// Puts back a saved state for undo and redo. It leaves undoState_ and redoState_ to the caller,
// which has to set them beforehand because the change callback runs in here.
void TextField::restore(Edit::State state) {
  text_ = std::move(state.text);
  selection_ = Edit::clamped(text_, state.selection);
  typingRun_ = false;
  setNeedsDisplay();
  if (onTextChange_) onTextChange_();
}

// Returns the byte offset at which the inserted text begins, worked out from the state before the
// edit: with bytes 1 to 3 of "hello" selected it returns 1, and with no selection stored it
// returns the old text's size.
std::size_t TextField::insertText(std::string_view text) {
  const Edit::State before = editingState();
  commitEdit(Edit::replacingSelection(before, text), EditKind::other);
  return Edit::clamped(before.text, before.selection).start();
}

void TextField::typeText(std::string_view text) { commitEdit(Edit::replacingSelection(editingState(), text), EditKind::typing); }

void TextField::insertPastedText(std::string_view text) {
  commitEdit(Edit::replacingSelection(editingState(), text), EditKind::other);
}

// True means the command was taken, even if it had nothing to do, such as copying an empty
// selection or undoing with no saved state. False means that the field does not take it.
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
      // The edit follows the copy to the pasteboard and works from the state captured above.
      // Replacing with an empty string is what deletes the selection.
      if (command == Edit::Command::cut) commitEdit(Edit::replacingSelection(state, ""), EditKind::other);
      return true;
    }
    case Edit::Command::paste:
      // Empty pasteboard text is skipped, since inserting it would delete the selection as a cut
      // does.
      if (const auto pasted = Pasteboard::general().string(); pasted && !pasted->empty()) insertPastedText(*pasted);
      return true;
    case Edit::Command::selectAll:
      setEditingSelection({0, text_.size()});
      return true;
    case Edit::Command::undo:
      if (!undoState_) return true;
      // The current state becomes the redo state, and the exchange empties undoState_ before
      // restore runs, so a change callback sees the finished history. Undo and redo thus swap
      // between two states: after "abc" is undone to empty text, redo brings "abc" back and makes
      // the empty text the undo state again.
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
    case Edit::Command::deleteWordBackward:
      commitEdit(Edit::deletingWordBackward(state), EditKind::other);
      return true;
    case Edit::Command::deleteWordForward:
      commitEdit(Edit::deletingWordForward(state), EditKind::other);
      return true;
    case Edit::Command::move:
    case Edit::Command::scroll:
      return false;  // moves come with their direction through the keys
  }
  return false;
}

// Uses the same conditions as performEditCommand but changes nothing. Where that method accepts a
// copy, paste or undo with nothing to act on, this one answers false, so the menu item can be
// turned off.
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
    case Edit::Command::deleteForward:
    case Edit::Command::deleteWordBackward:
    case Edit::Command::deleteWordForward: return true;
    case Edit::Command::move:
    case Edit::Command::scroll: return false;
  }
  return false;
}

// Moves are handled here because performEditCommand receives just the command, without the
// direction and the extend flag. A move counts as handled even when the caret is already at the
// end and stays there.
bool TextField::performKeyCommand(const Edit::KeyCommand& command) {
  if (command.command != Edit::Command::move) return performEditCommand(command.command);
  setEditingSelection(Edit::moved(text_, editingSelection(), command.move, command.extend, wordBreaks()));
  return true;
}

double TextField::horizontalInset() const { return bordered_ || editable_ ? 4 : kPadding; }

double TextField::verticalInset() const { return bordered_ ? 3 : 0; }

bool TextField::wraps() const {
  return (lineBreakMode_ == LineBreakMode::wordWrapping || lineBreakMode_ == LineBreakMode::charWrapping) &&
         maxLines_ != 1;
}

// The width is that of the whole field, insets included, and defaults to the frame's. Modes that
// neither wrap nor truncate return the full string as one line and leave the cutting to the clip
// set in draw.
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
  // The width is that of the widest line, not the width passed in. At least one line is counted,
  // so an empty text still has a line's height.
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
  // A wrapping text's height depends on its width, so a fixed width means laying the lines out
  // again. A fixed height is applied afterwards and overrides that result.
  if (wraps() && fixedWidth()) size.height = cellSize(*fixedWidth()).height;
  if (fixedHeight()) size.height = *fixedHeight();
  return size;
}

// Gaining focus selects the whole text, so typing replaces it. When a click gave the focus,
// mouseDown then puts the caret at the click instead.
void TextField::didBecomeFirstResponder() {
  if (editable_) selectText();
}

void TextField::mouseDown(const Event& event) {
  if (!isSelectable() || !enabled_) return View::mouseDown(event);
  // The window made it the first responder; an editable field also takes the click's place.
  if (!editable_ || wraps()) return;
  const VisibleRun run = editingRun();
  placeCaretForClick(event, run.x, run.from, run.to);
}

// The range from..to is the part of the text laid out on screen, and textX is where its first
// character is drawn. The offset found is relative to that part, hence the added from. Prefixes
// are measured in their displayed form, so the result matches what is drawn even where that
// differs from text_.
void TextField::placeCaretForClick(const Event& event, double textX, std::size_t from, std::size_t to) {
  from = std::min(from, text_.size());
  to = std::clamp(to, from, text_.size());
  const double x = convertFromWindow(event.locationInWindow).x - textX;
  const std::string_view shown = std::string_view(text_).substr(from, to - from);
  const std::size_t offset =
      from + Edit::offsetNearest(shown, x, [this](std::string_view prefix) { return TextLayout::width(displayedForm(prefix), font_); });
  // Tested before Shift, so a double click with Shift held selects the word rather than extending
  // the selection.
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
  // Editing commands are looked up first, since many of them use Command or Control. The test
  // after this turns away the remaining combinations with those keys before they could be typed as
  // text.
  if (const auto command = Edit::commandForKey(event.keyCode, event.charactersIgnoringModifiers, event.modifierFlags)) {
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

double TextField::displayedWidth(std::size_t from, std::size_t to) const {
  from = std::min(from, text_.size());
  // from is limited first because std::clamp needs its lower bound not to exceed the upper one. A
  // range given backwards measures as empty.
  to = std::clamp(to, from, text_.size());
  return TextLayout::width(displayedForm(std::string_view(text_).substr(from, to - from)), font_);
}

Rect TextField::drawingRectForBounds(const Rect& bounds) const {
  const double inset = horizontalInset();
  const double top = verticalInset();
  // A view smaller than its insets gives an empty rectangle instead of one with a negative size.
  return Rect::make(bounds.minX() + inset, bounds.minY() + top, std::max(0.0, bounds.width() - 2 * inset),
                    std::max(0.0, bounds.height() - 2 * top));
}

double TextField::alignedTextX(double lineWidth, const Rect& rect) const {
  if (alignment_ == TextAlignment::center) return rect.midX() - lineWidth / 2;
  if (alignment_ == TextAlignment::right) return rect.maxX() - lineWidth;
  return rect.minX();
}

namespace {

// Texts are measured in growing pieces from where they are needed; this first piece holds a
// line's worth of most scripts.
constexpr std::size_t kFirstPiece = 256;

}  // namespace

// Finds an offset by which the text from `from` is wider than `width`, or the text's size if it
// never is. The piece doubles, so the answer may lie well past the edge but a long text is not
// measured whole: for 1000 bytes it tries 256, then 512, then returns 1000. `from` must not exceed
// the text's size, or the unsigned subtraction would wrap.
std::size_t TextField::reach(std::size_t from, double width) const {
  for (std::size_t piece = kFirstPiece;; piece *= 2) {
    if (text_.size() - from <= piece) return text_.size();
    const std::size_t to = Edit::characterEndAtOrAfter(text_, from + piece);
    if (to >= text_.size() || displayedWidth(from, to) > width) return to;
  }
}

// Gives the byte range to lay out and the x at which it starts, for drawing and for clicks alike.
// Without editing the range starts at byte 0; with editing it is chosen so that the caret shows.
TextField::VisibleRun TextField::editingRun() const {
  const Rect rect = textRect();
  const std::size_t size = text_.size();
  const std::size_t head = reach(0, rect.width());
  if (!showsEditing() && head < size) return {0, head, rect.minX()};
  // A text that fits is placed by the alignment; a longer one starts at the left edge.
  const double x = head == size ? alignedTextX(displayedWidth(0, size), rect) : rect.minX();
  if (!showsEditing()) return {0, head, x};
  const std::size_t caret = std::min(editingSelection().caret, size);
  // A caret past the right edge moves the text left until it shows, at that edge.
  const double rightEdge = rect.maxX() - 1;
  if (caret <= head && x + displayedWidth(0, caret) <= rightEdge) return {0, head, x};
  const double room = rightEdge - rect.minX();
  std::size_t from = 0;
  double before = 0;
  for (std::size_t piece = kFirstPiece;; piece *= 2) {
    // Steps back from the caret in growing pieces, starting on a character boundary, until the
    // text before the caret fills the room or the start is reached. The cost follows the field's
    // width, not the caret's distance from the start.
    from = caret <= piece ? 0 : Edit::characterStartAtOrBefore(text_, caret - piece);
    before = displayedWidth(from, caret);
    if (from == 0 || before >= room) break;
  }
  if (from == 0 && x + before <= rightEdge) return {0, std::max(head, reach(caret, rect.maxX() - x - before)), x};
  const std::size_t after = reach(caret, rect.maxX() - rightEdge);
  // Puts the caret on the right edge: with the edge at 103 and 150 points of text before the
  // caret, the run starts at -47 and the clip hides its left part. For text from byte 0 the
  // smaller x wins, so a right-aligned text that fits shifts left by just the point its end caret
  // needs.
  return {from, after, from == 0 ? std::min(x, rightEdge - before) : rightEdge - before};
}

void TextField::drawEditingLine(Canvas& canvas, const Rect& rect, double top, Color color) {
  const AppearanceName appearance = effectiveAppearance();
  const double lineHeight = TextLayout::lineHeight(font_);
  const double ascent = TextLayout::ascent(font_);
  if (text_.empty() && !placeholder_.empty()) {
    canvas.drawText(placeholder_, Point{alignedTextX(TextLayout::width(placeholder_, font_), rect), top + ascent}, font_, color);
  }
  const VisibleRun run = editingRun();
  const Edit::Selection marked = editingSelection();
  // Within the run only: what lies beyond it is outside the text rectangle.
  const auto xOf = [&](std::size_t offset) {
    // Offsets outside the run are drawn at its nearer end, so a selection that begins far to the
    // left is filled from the run's start without measuring the text before it.
    return run.x + displayedWidth(run.from, std::clamp(offset, run.from, run.to));
  };
  if (!marked.isEmpty()) {
    Color mark = Appearance::accentColor();
    mark.alpha = 0.3;
    const double from = xOf(marked.start());
    canvas.fillRect(Rect::make(from, top, xOf(marked.end()) - from, lineHeight), mark);
  }
  if (!text_.empty()) {
    const std::string shown = displayedForm(std::string_view(text_).substr(run.from, run.to - run.from));
    canvas.drawText(shown, Point{run.x, top + ascent}, font_, color);
  }
  if (marked.isEmpty()) {
    // Rounding and adding a half centres the line within a pixel column, which keeps a thin stroke
    // sharp: 10.3 becomes 10.5 and 10.6 becomes 11.5.
    const double caret = std::round(xOf(marked.caret)) + 0.5;
    canvas.strokeLine(Point{caret, top}, Point{caret, top + lineHeight}, textColor_.resolve(appearance));
  }
}

void TextField::drawFocusRing(Canvas& canvas) const {
  if (focusRingType_ == FocusRingType::none) return;
  const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
  canvas.strokeRoundedRect(whole.insetBy(1, 1), 3,
                           Appearance::resolve(NamedColor::keyboardFocusIndicator, effectiveAppearance()), 2);
}

void TextField::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  // From here y grows downwards from the top edge, which is why later lines are drawn by adding
  // the line height.
  canvas.runDown(frame().height());
  const AppearanceName appearance = effectiveAppearance();
  const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
  if (drawsBackground_) canvas.fillRect(whole, backgroundColor_.resolve(appearance));
  const bool focused = showsEditing();
  if (bordered_) {
    canvas.strokeRect(whole.insetBy(0.5, 0.5), Appearance::resolve(NamedColor::separator, appearance).red < 0.5
                                                     ? Color::black(0.2)
                                                     : Color::white(0.2));
  }
  // Drawn before the clip to the text rectangle is set, which would otherwise cut off the ring's
  // sides.
  if (focused) drawFocusRing(canvas);

  const bool showsPlaceholder = text_.empty() && !placeholder_.empty();
  // On a selected row of an active list the system's own text colours turn white.
  const bool onSelection = textColor_.named && TableRowView::backgroundStyleOf(*this) == BackgroundStyle::emphasized;
  // The order decides: a placeholder keeps its own colour in a disabled field, and a disabled text
  // stays dimmed on a selected row.
  const Color color = showsPlaceholder ? Appearance::resolve(NamedColor::placeholderText, appearance)
                      : !enabled_      ? Appearance::resolve(NamedColor::tertiaryLabel, appearance)
                      : onSelection    ? Appearance::resolve(NamedColor::alternateSelectedControlText, appearance)
                                       : textColor_.resolve(appearance);
  const Rect rect = textRect();
  const double lineHeight = TextLayout::lineHeight(font_);
  const double ascent = TextLayout::ascent(font_);
  const auto topFor = [&](std::size_t lineCount) {
    return bordered_ ? rect.midY() - lineHeight * static_cast<double>(lineCount) / 2 : rect.minY();
  };
  auto saved = canvas.save();
  canvas.clip(Rect::make(rect.minX(), 0, rect.width(), frame().height()));
  // One line being edited is drawn from where editing places it, with the selection under the
  // text and the caret over it.
  if (showsEditing() && !wraps()) return drawEditingLine(canvas, rect, topFor(1), color);
  // A clipped one-line text: only what shows is laid out. One that fits is placed by the
  // alignment, a longer one starts at the left edge and runs off the right, whatever the
  // alignment, as the system's text lines do.
  const bool clips = !wraps() && !showsPlaceholder && lineBreakMode_ == LineBreakMode::clipping;
  if (clips) {
    const VisibleRun run = editingRun();
    const std::string shown = displayedForm(std::string_view(text_).substr(run.from, run.to - run.from));
    canvas.drawText(shown, Point{run.x, topFor(1) + ascent}, font_, color);
    return;
  }
  std::vector<std::string> lines = showsPlaceholder ? std::vector<std::string>{placeholder_} : layoutLines();
  double top = topFor(lines.size());
  for (const auto& line : lines) {
    canvas.drawText(line, Point{alignedTextX(TextLayout::width(line, font_), rect), top + ascent}, font_, color);
    top += lineHeight;
  }
}

std::string TextField::describe() const {
  // Uses the displayed text rather than text_, so the description reveals no more than the field
  // shows.
  std::string out = View::describe() + " \"" + displayedText() + "\"";
  if (!placeholder_.empty() && text_.empty()) out += " placeholder=\"" + placeholder_ + "\"";
  if (editable_) out += " editable";
  if (!enabled_) out += " disabled";
  return out;
}

}  // namespace platform
