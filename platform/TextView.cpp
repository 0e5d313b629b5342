#include "platform/TextView.h"

#include "platform/BackgroundQueue.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/EventMonitor.h"
#include "platform/Menu.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/ScrollView.h"
#include "platform/ScrollerMath.h"
#include "platform/TextLayout.h"
#include "platform/TextShaping.h"
#include "platform/Timer.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <limits>

namespace platform {

namespace Edit = TextEditingLogic;

namespace {

// The caret's blink, on and off, as the system's default.
constexpr TimeInterval kBlinkHalfPeriod = 0.5;

Color drawingColor(const std::optional<TextColor>& color, AppearanceName appearance) {
  if (!color || color->kind == TextColor::Kind::pattern) return Appearance::resolve(NamedColor::text, appearance);
  if (color->kind == TextColor::Kind::catalog) return Appearance::resolve(color->named, appearance);
  return color->components;
}

Size attachmentSize(const TextAttachment& attachment) {
  if (!attachment.bounds.isEmpty()) return Size{attachment.bounds.width(), attachment.bounds.height()};
  if (attachment.image) return attachment.image->size();
  return Size{0, 0};
}

// Whether the text is valid UTF-8 throughout: only then do the layout's offsets match the text's.
bool isValidUtf8(std::string_view text) { return TextShaping::validUtf8(text) == text; }

}  // namespace

TextView::TextView(const Rect& frame) : View(frame), menu_(std::make_unique<Menu>()) {
  typingAttributes_.font = font_;
  // Its window coming back to the front brings the caret's blink back with it.
  const WeakRef<View> weak = this;
  keyWatch_ = NotificationCenter::shared().addObserver(Window::kDidBecomeKeyNotification, [weak](const Notification&) {
    auto* view = static_cast<TextView*>(weak.get());
    if (view && !view->blink_ && view->isKeyResponder()) {
      view->restartBlink();
      view->setNeedsDisplay();
    }
  });
}

TextView::~TextView() {
  NotificationCenter::shared().removeObserver(keyWatch_);
  dropTimer(blink_);
  if (idleLayout_) idleLayout_->cancel();
}

void TextView::setEditable(bool editable) {
  editable_ = editable;
  setNeedsDisplay();
}

void TextView::setSelectable(bool selectable) {
  selectable_ = selectable;
  if (!isSelectable()) setEditingSelection(Edit::Selection::at(selection_.caret));
}

void TextView::setFont(const TextFont& font) {
  font_ = font;
  typingAttributes_.font = font;
  if (!richText_) {
    storage_.modifyAttributes(TextRange{0, storage_.length()}, [&](TextAttributes& a) { a.font = font; });
  }
  layOutAll();
}

void TextView::setTextContainerInset(Size inset) {
  inset_ = inset;
  layOutAll();
}

void TextView::setWidthTracksTextView(bool tracks) {
  widthTracksView_ = tracks;
  layOutAll();
}

void TextView::setVerticallyResizable(bool resizable) {
  verticallyResizable_ = resizable;
  fitHeight();
}

void TextView::setString(std::string text) {
  TextAttributes attributes;
  attributes.font = font_;
  setAttributedString(AttributedString(std::move(text), attributes));
}

void TextView::setAttributedString(AttributedString text) {
  storage_ = std::move(text);
  undo_.clear();
  redo_.clear();
  typingRun_ = false;
  pending_.reset();
  layOutAll();
  setSelectedRange(TextRange{storage_.length(), 0});
}

void TextView::setSelectedRanges(std::vector<TextRange> ranges) {
  if (ranges.empty()) ranges.push_back(TextRange{});
  for (TextRange& range : ranges) {
    range.location = std::min(range.location, storage_.length());
    range.length = std::min(range.length, storage_.length() - range.location);
  }
  selectedRanges_ = std::move(ranges);
  const TextRange first = selectedRanges_.front();
  selection_ = {first.location, first.end()};
  typingRun_ = false;
  goalX_.reset();
  // Typing continues in the style of the text before the caret, as text views do.
  if (storage_.length() > 0) {
    const std::size_t probe = first.location > 0 ? first.location - 1 : 0;
    typingAttributes_ = storage_.attributes(first.length > 0 ? first.location : probe);
  }
  restartBlink();
  setNeedsDisplay();
}

void TextView::setEditingSelection(Edit::Selection selection, bool keepGoalX) {
  const std::optional<double> goal = goalX_;
  selection = Edit::clamped(storage_.string(), selection);
  setSelectedRange(TextRange{selection.start(), selection.length()});
  selection_ = selection;
  if (keepGoalX) goalX_ = goal;
}

// Editing.

bool TextView::shouldChangeText(const std::vector<TextRange>& ranges, const std::vector<std::string>* replacements) {
  if (!editable_) return false;
  if (shouldChangeTextInRanges && !shouldChangeTextInRanges(ranges, replacements)) return false;
  std::size_t from = storage_.length();
  std::size_t to = 0;
  for (const TextRange& range : ranges) {
    from = std::min(from, std::min(range.location, storage_.length()));
    to = std::max(to, std::min(range.end(), storage_.length()));
  }
  if (from > to) from = to;
  const TextRange span{from, to - from};
  pending_ = PendingChange{span, storage_.substring(span), storage_.length(), selection_};
  return true;
}

void TextView::didChangeText() {
  if (pending_) {
    const PendingChange change = *std::exchange(pending_, std::nullopt);
    const std::size_t after = storage_.length();
    const std::size_t inserted = change.range.length + after - std::min(after + change.range.length, change.lengthBefore);
    const std::size_t kept = std::min(inserted, after - std::min(after, change.range.location));
    relayout(change.range.location, change.range.length, kept);
    const TextRange range{change.range.location, kept};
    recordUndo(UndoStep{range, change.removed, storage_.substring(range), change.selection, selection_, typingNow_});
  } else {
    layOutAll();
  }
  setNeedsDisplay();
  if (onTextDidChange) onTextDidChange();
}

void TextView::recordUndo(UndoStep step) {
  redo_.clear();
  if (step.typing && typingRun_ && !undo_.empty() && undo_.back().typing) {
    UndoStep& last = undo_.back();
    const Edit::Change before{last.range.location, last.removed.length(), last.range.length};
    const Edit::Change next{step.range.location, step.removed.length(), step.range.length};
    if (Edit::continuesTyping(before, next)) {
      last.inserted.append(step.inserted);
      last.range.length += step.range.length;
      last.after = step.after;
      return;
    }
  }
  // The record keeps what the system's undo manager keeps by default for a text view.
  constexpr std::size_t kLevels = 200;
  if (undo_.size() >= kLevels) undo_.erase(undo_.begin());
  undo_.push_back(std::move(step));
}

void TextView::applyUndo(bool undo) {
  std::vector<UndoStep>& from = undo ? undo_ : redo_;
  std::vector<UndoStep>& to = undo ? redo_ : undo_;
  if (from.empty() || !editable_) return;
  UndoStep step = std::move(from.back());
  from.pop_back();
  // Undo puts the removed text back in the range the edit filled; redo the other way round.
  const AttributedString& put = undo ? step.removed : step.inserted;
  const TextRange range = undo ? step.range : TextRange{step.range.location, step.removed.length()};
  storage_.replace(range, put);
  relayout(range.location, range.length, put.length());
  to.push_back(step);
  to.back().typing = false;
  setEditingSelection(undo ? step.before : step.after);
  scrollCaretToVisible();
  setNeedsDisplay();
  if (onTextDidChange) onTextDidChange();
}

bool TextView::replaceRange(TextRange range, std::string_view text, bool typing, std::optional<std::size_t> caretAfter) {
  const std::vector<std::string> replacement{std::string(text)};
  if (!shouldChangeText({range}, &replacement)) return false;
  TextAttributes attributes = typingAttributes_;
  if (!richText_) attributes = TextAttributes{.font = font_};
  storage_.replace(range, AttributedString(std::string(text), attributes));
  const TextAttributes keep = typingAttributes_;
  // A letter typed before a combining mark takes it: the caret goes after the whole character.
  const std::size_t caret =
      caretAfter ? std::min(*caretAfter, storage_.length())
                 : Edit::characterEndAtOrAfter(storage_.string(), range.location + text.size());
  const bool run = typingRun_;
  selection_ = Edit::Selection::at(caret);
  selectedRanges_ = {TextRange{caret, 0}};
  typingNow_ = typing;
  didChangeText();
  typingNow_ = false;
  typingRun_ = typing && (run || !undo_.empty());
  typingAttributes_ = keep;
  goalX_.reset();
  restartBlink();
  scrollCaretToVisible();
  return true;
}

bool TextView::commitPlainEdit(const Edit::State& next, bool typing) {
  const std::string& text = storage_.string();
  if (next.text == text) {
    setEditingSelection(next.selection);
    return false;
  }
  // A deletion takes its bytes from where the caret lands; else the least change that makes the
  // new text, never starting after the new selection (a byte diff can end inside a character).
  const std::size_t at = next.selection.start();
  TextRange range;
  std::string_view inserted;
  if (next.text.size() < text.size() && at <= next.text.size() &&
      std::string_view(next.text).substr(0, at) == std::string_view(text).substr(0, at) &&
      std::string_view(next.text).substr(at) == std::string_view(text).substr(at + text.size() - next.text.size())) {
    range = TextRange{at, text.size() - next.text.size()};
  } else {
    Edit::Change change = Edit::changeBetween(text, next.text);
    const std::size_t back = change.location - std::min(change.location, at);
    change.location -= back;
    change.removed += back;
    change.inserted += back;
    range = TextRange{change.location, change.removed};
    inserted = std::string_view(next.text).substr(change.location, change.inserted);
  }
  return replaceRange(range, inserted, typing, next.selection.caret);
}

bool TextView::insertText(std::string_view text) {
  const TextRange range = selectedRanges_.front();
  return replaceRange(range, text, false);
}

bool TextView::deleteBackward() {
  if (!editable_) return false;
  const Edit::State state{storage_.string(), selection_};
  return commitPlainEdit(Edit::deletingBackward(state), false);
}

bool TextView::readSelection(Pasteboard& pasteboard) {
  const std::optional<std::string> text = pasteboard.string();
  if (!text) return false;
  return insertText(*text);
}

bool TextView::writeSelection(Pasteboard& pasteboard) {
  if (selection_.isEmpty()) return false;
  pasteboard.clearContents();
  return pasteboard.setString(storage_.string().substr(selection_.start(), selection_.length()));
}

bool TextView::paste() {
  if (!editable_) return false;
  return readSelection(Pasteboard::general());
}

bool TextView::performEditCommand(Edit::Command command) {
  if (!isSelectable()) return false;
  const Edit::State state{storage_.string(), selection_};
  switch (command) {
    case Edit::Command::copy:
      if (!selection_.isEmpty()) (void)writeSelection(Pasteboard::general());
      return true;
    case Edit::Command::cut:
      if (!editable_) return false;
      if (selection_.isEmpty()) return true;
      if (writeSelection(Pasteboard::general())) (void)replaceRange(selectedRanges_.front(), "", false);
      return true;
    case Edit::Command::paste:
      if (!editable_) return false;
      (void)paste();
      return true;
    case Edit::Command::selectAll:
      setEditingSelection({0, storage_.length()});
      return true;
    case Edit::Command::undo:
    case Edit::Command::redo:
      if (!editable_) return false;
      applyUndo(command == Edit::Command::undo);
      return true;
    case Edit::Command::deleteBackward:
      if (doCommandBy && doCommandBy(TextViewCommand::deleteBackward)) return true;
      (void)commitPlainEdit(Edit::deletingBackward(state), false);
      return editable_;
    case Edit::Command::deleteForward:
      (void)commitPlainEdit(Edit::deletingForward(state), false);
      return editable_;
    case Edit::Command::deleteWordBackward:
      (void)commitPlainEdit(Edit::deletingWordBackward(state), false);
      return editable_;
    case Edit::Command::deleteWordForward:
      (void)commitPlainEdit(Edit::deletingWordForward(state), false);
      return editable_;
    case Edit::Command::move:
    case Edit::Command::scroll:
      return false;
  }
  return false;
}

bool TextView::validateEditCommand(Edit::Command command) const {
  if (!isSelectable()) return false;
  switch (command) {
    case Edit::Command::copy: return !selection_.isEmpty();
    case Edit::Command::cut: return editable_ && !selection_.isEmpty();
    case Edit::Command::paste: {
      if (!editable_) return false;
      const auto pasted = Pasteboard::general().string();
      return pasted && !pasted->empty();
    }
    case Edit::Command::selectAll: return storage_.length() > 0;
    case Edit::Command::undo: return editable_ && canUndo();
    case Edit::Command::redo: return editable_ && canRedo();
    case Edit::Command::deleteBackward:
    case Edit::Command::deleteForward:
    case Edit::Command::deleteWordBackward:
    case Edit::Command::deleteWordForward: return editable_;
    case Edit::Command::move:
    case Edit::Command::scroll: return false;
  }
  return false;
}

// Context menu.

void TextView::willOpenMenu(Menu&, const Event&) {}

void TextView::didCloseMenu(Menu&, const Event*) {}

void TextView::showContextMenu(const Event& event) {
  menu_->removeAllItems();
  const WeakRef<View> weak = this;
  for (const auto& [title, command] : {std::pair{"Cut", Edit::Command::cut}, std::pair{"Copy", Edit::Command::copy},
                                       std::pair{"Paste", Edit::Command::paste}}) {
    MenuItem& item = menu_->addItem(title, [weak, command](MenuItem&) {
      if (auto* view = static_cast<TextView*>(weak.get())) (void)view->performEditCommand(command);
    });
    item.setEnabled(validateEditCommand(command));
  }
  willOpenMenu(*menu_, event);
  if (Window* shown = window(); shown && isSelectable()) {
    (void)menu_->popUp(nullptr, shown->convertPointToScreen(event.locationInWindow));
  }
  if (auto* self = static_cast<TextView*>(weak.get())) self->didCloseMenu(*self->menu_, &event);
}

void TextView::rightMouseDown(const Event& event) {
  // A right click outside the selection first puts the caret there, as the system's does.
  if (isSelectable()) {
    const std::size_t offset = characterIndexForPoint(convertFromWindow(event.locationInWindow));
    if (offset < selection_.start() || offset > selection_.end()) setEditingSelection(Edit::Selection::at(offset));
  }
  showContextMenu(event);
}

// Keys.

bool TextView::isKeyResponder() const {
  const Window* owner = window();
  return owner && owner->firstResponder() == this && owner->isKeyWindow();
}

bool TextView::keyDown(const Event& event) {
  if (event.keyCode == KeyCode::escape) return doCommandBy && doCommandBy(TextViewCommand::cancelOperation);
  if (!isSelectable()) return View::keyDown(event);
  const std::uint64_t modifiers = event.modifierFlags & ModifierFlag::shiftControlOptionCommand;
  if (const auto command = Edit::textViewCommandForKey(event.keyCode, event.charactersIgnoringModifiers, modifiers)) {
    if (command->command == Edit::Command::scroll) {
      scrollBy(command->move);
      return true;
    }
    if (command->command == Edit::Command::move) {
      moveBy(*command);
      return true;
    }
    // What a read-only view cannot do goes on to the views around it.
    return performEditCommand(command->command);
  }
  if (modifiers & (ModifierFlag::command | ModifierFlag::control)) return false;
  if (!editable_) return View::keyDown(event);
  // Tab is text here; Shift-Tab (and Control-Tab, above) leave for the previous (next) control.
  if (event.keyCode == KeyCode::tab) {
    if (modifiers & ModifierFlag::shift) return false;
    return replaceRange(selectedRanges_.front(), "\t", true);
  }
  if (event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter) {
    return replaceRange(selectedRanges_.front(), "\n", true);
  }
  if (!Edit::isInsertableText(event.characters)) return View::keyDown(event);
  (void)replaceRange(selectedRanges_.front(), event.characters, true);
  return true;
}

bool TextView::performKeyEquivalent(const Event& event) {
  // The editing commands go to the first responder only.
  const Window* owner = window();
  if (owner && owner->firstResponder() == this) {
    const std::uint64_t modifiers = event.modifierFlags & ModifierFlag::shiftControlOptionCommand;
    if (modifiers & ModifierFlag::command) {
      const auto command = Edit::commandForKey(event.keyCode, event.charactersIgnoringModifiers, modifiers);
      if (command && command->command != Edit::Command::move && performEditCommand(command->command)) return true;
    }
  }
  return View::performKeyEquivalent(event);
}

void TextView::moveBy(const Edit::KeyCommand& command) {
  const std::string& text = storage_.string();
  const bool extend = command.extend == Edit::Extend::yes;
  Edit::Selection selection = selection_;
  const auto finish = [&](std::size_t to, bool keepGoal) {
    setEditingSelection(extend ? Edit::Selection{selection.anchor, to} : Edit::Selection::at(to), keepGoal);
    scrollCaretToVisible();
  };
  switch (command.move) {
    case Edit::Move::lineUp:
    case Edit::Move::lineDown:
    case Edit::Move::pageUp:
    case Edit::Move::pageDown: {
      const bool up = command.move == Edit::Move::lineUp || command.move == Edit::Move::pageUp;
      // Without Shift a selection goes first to its side the arrow points to.
      const std::size_t from = extend || selection.isEmpty() ? selection.caret : up ? selection.start() : selection.end();
      const LineAt at = lineForOffset(from);
      if (!goalX_) goalX_ = xOfOffset(at, from);
      const double goal = *goalX_;
      std::optional<LineAt> target;
      if (command.move == Edit::Move::lineUp || command.move == Edit::Move::lineDown) {
        target = neighbour(at, up ? -1 : 1);
      } else {
        const double page = std::max(lineOf(at).height, shownRect().height() - lineOf(at).height);
        const double y = lineTop(at) + (up ? -page : page + lineOf(at).height);
        if (y >= 0 && y < usedHeight() - inset_.height) target = lineForY(y);
        if (ScrollView* scroll = enclosingScrollView()) scroll->scrollTo(scroll->scrollOffset() + (up ? -page : page));
      }
      if (!target) return finish(up ? 0 : text.size(), true);
      return finish(offsetAtX(*target, goal), true);
    }
    case Edit::Move::lineStart:
    case Edit::Move::lineEnd: {
      const bool start = command.move == Edit::Move::lineStart;
      const std::size_t from = extend || selection.isEmpty() ? selection.caret : start ? selection.start() : selection.end();
      const LineAt at = lineForOffset(from);
      return finish(start ? paragraphs_[at.paragraph].start + lineOf(at).start : lineEnd(at), false);
    }
    default:
      break;
  }
  setEditingSelection(Edit::moved(text, selection, command.move, command.extend));
  scrollCaretToVisible();
}

void TextView::scrollBy(Edit::Move move) {
  ScrollView* scroll = enclosingScrollView();
  if (!scroll) return;
  const double page = ScrollerMath::page(scroll->contentView().frame().height());
  switch (move) {
    case Edit::Move::textStart: scroll->scrollTo(0); break;
    case Edit::Move::textEnd: scroll->scrollTo(scroll->maxScrollOffset()); break;
    case Edit::Move::pageUp: scroll->scrollTo(scroll->scrollOffset() - page); break;
    case Edit::Move::pageDown: scroll->scrollTo(scroll->scrollOffset() + page); break;
    default: break;
  }
}

// Mouse.

void TextView::mouseDown(const Event& event) {
  if (!isSelectable()) return View::mouseDown(event);
  const std::size_t offset = characterIndexForPoint(convertFromWindow(event.locationInWindow));
  const std::string& text = storage_.string();
  dragClicks_ = std::clamp(static_cast<int>(event.clickCount), 1, 3);
  Edit::Selection made = Edit::Selection::at(offset);
  if (dragClicks_ == 2) {
    made = Edit::wordAt(text, offset);
  } else if (dragClicks_ == 3) {
    made = Edit::paragraphAt(text, offset);
  } else if (event.modifierFlags & ModifierFlag::shift) {
    // Shift extends from the end of the selection away from the click.
    const std::size_t anchor = offset < selection_.start() ? selection_.end() : selection_.start();
    made = Edit::Selection{anchor, offset};
  }
  setEditingSelection(made);
  dragOrigin_ = made;
  const WeakRef<View> weak = this;
  EventMonitor::setTracker([weak](const Event& screenEvent) {
    auto* view = static_cast<TextView*>(weak.get());
    if (!view || !view->window()) {
      EventMonitor::setTracker(nullptr);
      return false;
    }
    if (screenEvent.type == EventType::leftMouseDragged) {
      const Point inWindow = view->window()->convertPointFromScreen(screenEvent.locationInWindow);
      view->extendDrag(view->characterIndexForPoint(view->convertFromWindow(inWindow)));
      return true;
    }
    if (screenEvent.type == EventType::leftMouseUp) {
      const bool click = view->dragOrigin_ && view->dragOrigin_->isEmpty() && view->selection_.isEmpty() && view->dragClicks_ == 1;
      view->dragOrigin_.reset();
      EventMonitor::setTracker(nullptr);
      // A click (no drag) on a link follows it.
      if (click && view->clickedOnLink) {
        if (const auto link = view->linkAt(view->selection_.caret)) view->clickedOnLink(link->first, link->second);
      }
    }
    return false;
  });
}

void TextView::extendDrag(std::size_t offset) {
  if (!dragOrigin_) return;
  const std::string& text = storage_.string();
  const Edit::Selection origin = *dragOrigin_;
  Edit::Selection reach = Edit::Selection::at(offset);
  if (dragClicks_ == 2) reach = Edit::wordAt(text, offset);
  if (dragClicks_ == 3) reach = Edit::paragraphAt(text, offset);
  // By the unit the press chose: the origin's far side stays, the selection reaches the unit's.
  if (reach.start() < origin.start()) {
    setEditingSelection({origin.end(), reach.start()});
  } else {
    setEditingSelection({origin.start(), std::max(reach.end(), origin.end())});
  }
  scrollCaretToVisible();
}

std::optional<std::pair<TextLink, std::size_t>> TextView::linkAt(std::size_t offset) const {
  // The character under the pointer is the one after the nearest boundary, or the one before it.
  for (const std::size_t at : {offset, offset > 0 ? offset - 1 : offset}) {
    if (at >= storage_.length()) continue;
    if (const auto link = storage_.attributes(at).link) return std::pair{*link, at};
  }
  return std::nullopt;
}

// Caret.

bool TextView::isCaretShown() const { return editable_ && selection_.isEmpty() && caretOn_ && isKeyResponder(); }

void TextView::restartBlink() {
  caretOn_ = true;
  if (!isKeyResponder() || !editable_) {
    dropTimer(blink_);
    return;
  }
  const WeakRef<View> weak = this;
  if (blink_) {
    blink_->setNextFireAfter(kBlinkHalfPeriod);
    return;
  }
  blink_ = Timer::scheduled(kBlinkHalfPeriod, true, [weak](Timer& timer) {
    auto* view = static_cast<TextView*>(weak.get());
    if (!view) return timer.invalidate();
    // Another window took the keyboard: the blink stops until this one is key again.
    if (!view->isKeyResponder()) {
      view->caretOn_ = true;
      view->setNeedsDisplay();
      return dropTimer(view->blink_);
    }
    view->caretOn_ = !view->caretOn_;
    view->setNeedsDisplay();
  });
}

void TextView::didBecomeFirstResponder() {
  restartBlink();
  setNeedsDisplay();
}

void TextView::didResignFirstResponder() {
  dropTimer(blink_);
  caretOn_ = true;
  setNeedsDisplay();
}

void TextView::viewDidMoveToWindow() {
  if (!window()) dropTimer(blink_);
}

// Layout.

double TextView::containerWidth() const {
  if (!widthTracksView_) return 0;  // not broken
  return std::max(1.0, frame().width() - 2 * inset_.width);
}

Font TextView::fontOf(const TextAttributes& attributes) const {
  const TextFont font = richText_ ? attributes.font.value_or(font_) : font_;
  Font out{font.pointSize, font.bold ? FontWeight::bold : FontWeight::regular};
  out.italic = font.italic;
  return out;
}

std::size_t TextView::drawnLength(std::size_t start, std::size_t length) const {
  // The CR of a CRLF pair belongs to the line break, as the system's text views take it.
  return length > 0 && storage_.string()[start + length - 1] == '\r' ? length - 1 : length;
}

TextView::LineSource TextView::sourceOf(std::size_t paragraphStart, std::size_t from, std::size_t to) const {
  const std::string& text = storage_.string();
  LineSource source;
  source.from = from;
  source.to = to;
  source.width = containerWidth();
  storage_.enumerateAttributes(TextRange{paragraphStart + from, to - from}, [&](const TextAttributes& a, TextRange r) {
    std::optional<Size> object;
    if (a.attachment) object = attachmentSize(*a.attachment);
    source.spans.push_back(TextSpan{text.substr(r.location, r.length), fontOf(a), object});
    source.runs.emplace_back(TextRange{r.location - paragraphStart, r.length}, a);
  });
  source.valid = isValidUtf8(std::string_view(text).substr(paragraphStart + from, to - from));
  return source;
}

std::vector<ParagraphLine> TextView::breakSource(const LineSource& source) {
  if (source.spans.empty()) return {};
  if (source.valid) return TextLayout::layOutParagraph(source.spans, source.width);
  // Broken UTF-8 keeps its bytes: laid out as one run per line, unbroken.
  std::string whole;
  for (const TextSpan& span : source.spans) whole += span.text;
  ParagraphLine line;
  line.pieces.push_back(ParagraphPiece{0, std::move(whole), 0, 0});
  return {line};
}

std::vector<TextView::Line> TextView::layOutLines(std::size_t paragraphStart, std::size_t from, std::size_t to) const {
  const LineSource source = sourceOf(paragraphStart, from, to);
  return linesOf(paragraphStart, source, breakSource(source));
}

std::vector<TextView::Line> TextView::linesOf(std::size_t paragraphStart, const LineSource& source,
                                              const std::vector<ParagraphLine>& laid) const {
  const std::string& text = storage_.string();
  const std::size_t start = paragraphStart;
  const std::size_t from = source.from;
  const std::size_t to = source.to;
  const auto& runs = source.runs;
  const bool valid = source.valid;
  const Font base = fontOf(typingAttributes_);
  const double baseHeight = TextLayout::lineHeight(base);
  const double baseAscent = TextLayout::ascent(base);
  std::vector<Line> lines;
  std::size_t cursor = from;  // from the paragraph's start
  for (const ParagraphLine& source : laid) {
    Line line;
    line.start = cursor;
    line.height = baseHeight;
    line.ascent = baseAscent;
    bool first = true;
    for (const ParagraphPiece& piece : source.pieces) {
      if (piece.span >= runs.size()) continue;
      const auto& [run, attributes] = runs[piece.span];
      const std::size_t size = attributes.attachment ? run.length : piece.text.size();
      // A line starts where its first piece does: past the blanks the break left behind.
      std::size_t at = std::max(cursor, run.location);
      if (first) {
        while (at < to && at < run.location + run.length && text[start + at] == ' ' &&
               (piece.text.empty() || piece.text.front() != ' ')) {
          ++at;
        }
        line.start = at;
        first = false;
      }
      Piece made;
      made.start = at;
      made.end = std::min(at + size, to);
      made.x = piece.x;
      made.width = valid ? piece.width : TextLayout::width(piece.text, fontOf(attributes));
      made.font = fontOf(attributes);
      made.attributes = attributes;
      if (attributes.attachment) {
        line.height = std::max(line.height, attachmentSize(*attributes.attachment).height);
      } else {
        line.height = std::max(line.height, TextLayout::lineHeight(made.font));
        line.ascent = std::max(line.ascent, TextLayout::ascent(made.font));
      }
      line.width = std::max(line.width, made.x + made.width);
      cursor = made.end;
      line.pieces.push_back(std::move(made));
    }
    line.drawnEnd = std::max(cursor, line.start);
    lines.push_back(std::move(line));
  }
  return lines;
}

void TextView::stackLines(Paragraph& paragraph) const {
  if (paragraph.lines.empty()) {
    const Font base = fontOf(typingAttributes_);
    Line empty;
    empty.height = TextLayout::lineHeight(base);
    empty.ascent = TextLayout::ascent(base);
    paragraph.lines.push_back(empty);
  }
  double top = 0;
  for (Line& line : paragraph.lines) {
    line.top = top;
    top += line.height;
  }
  paragraph.height = top;
  paragraph.laid = true;
}

TextView::Paragraph TextView::layOutParagraph(std::size_t start, std::size_t length) const {
  Paragraph paragraph;
  paragraph.start = start;
  paragraph.length = length;
  paragraph.lines = layOutLines(start, 0, drawnLength(start, length));
  stackLines(paragraph);
  return paragraph;
}

bool TextView::relayOutLines(std::size_t index, std::size_t location, std::size_t removed, std::size_t inserted) {
  Paragraph& paragraph = paragraphs_[index];
  if (!paragraph.laid) return false;
  // Bytes [edit, edit + removed) of the paragraph became [edit, edit + inserted).
  const std::size_t edit = location - paragraph.start;
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(removed);
  const std::vector<Line>& old = paragraph.lines;
  std::size_t line = 0;
  while (line + 1 < old.size() && old[line + 1].start <= edit) ++line;
  // From the line before the edit (a shorter word may now fit at its end) on, a few lines at a
  // time, until a new line starts where an old one did: from there on the old lines hold.
  const std::size_t first = line > 0 ? line - 1 : 0;
  const std::size_t from = old[first].start;
  const std::size_t length = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(paragraph.length) + delta);
  const std::size_t drawn = drawnLength(paragraph.start, length);
  const auto shifted = [&](std::size_t oldOffset) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldOffset) + delta);
  };
  for (std::size_t reach = 4;; reach *= 4) {
    std::size_t stop = line + reach;
    while (stop < old.size() && old[stop].start < edit + removed) ++stop;
    const std::size_t to = stop < old.size() ? std::min(drawn, shifted(old[stop].start)) : drawn;
    std::vector<Line> made = layOutLines(paragraph.start, from, to);
    if (to >= drawn) {
      // Laid to the paragraph's end: these lines end it.
      std::vector<Line> lines(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(first));
      lines.insert(lines.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
      paragraph.lines = std::move(lines);
      break;
    }
    // A new line (after the edit) that starts where an old one did, shifted by the edit.
    std::optional<std::pair<std::size_t, std::size_t>> meet;  // new index, old index
    std::size_t oldAt = line + 1;
    for (std::size_t m = 1; m < made.size(); ++m) {
      if (made[m].start <= edit + inserted) continue;
      while (oldAt < old.size() && (old[oldAt].start < edit + removed || shifted(old[oldAt].start) < made[m].start)) ++oldAt;
      if (oldAt < old.size() && shifted(old[oldAt].start) == made[m].start) {
        meet = std::pair{m, oldAt};
        break;
      }
    }
    if (!meet) {
      if (stop >= old.size()) return false;
      continue;
    }
    std::vector<Line> lines(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(first));
    lines.insert(lines.end(), std::make_move_iterator(made.begin()),
                 std::make_move_iterator(made.begin() + static_cast<std::ptrdiff_t>(meet->first)));
    for (std::size_t k = meet->second; k < old.size(); ++k) {
      Line kept = old[k];
      kept.start = shifted(kept.start);
      kept.drawnEnd = shifted(kept.drawnEnd);
      for (Piece& piece : kept.pieces) {
        piece.start = shifted(piece.start);
        piece.end = shifted(piece.end);
      }
      lines.push_back(std::move(kept));
    }
    paragraph.lines = std::move(lines);
    break;
  }
  paragraph.length = length;
  stackLines(paragraph);
  return true;
}

void TextView::layOutAll() {
  ++generation_;
  paragraphs_.clear();
  laidWidth_ = frame().width();
  const std::string& text = storage_.string();
  for (std::size_t start = 0;;) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string::npos ? text.size() : newline;
    paragraphs_.push_back(estimatedParagraph(start, end - start));
    if (newline == std::string::npos) break;
    start = newline + 1;
  }
  placeParagraphs(0);
  scheduleIdleLayout();
  setNeedsDisplay();
}

void TextView::relayout(std::size_t location, std::size_t removed, std::size_t inserted) {
  if (paragraphs_.empty() || laidWidth_ != frame().width()) return layOutAll();
  ++generation_;
  // The paragraphs the old bytes were in, from the first one's start to the last one's end.
  const auto containing = [&](std::size_t offset) {
    const auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), offset,
                                        [](std::size_t at, const Paragraph& p) { return at < p.start; });
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (after - paragraphs_.begin()) - 1));
  };
  const std::size_t first = containing(location);
  const std::size_t last = containing(location + removed);
  const std::size_t from = paragraphs_[first].start;
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(removed);
  const std::size_t oldEnd = paragraphs_[last].start + paragraphs_[last].length;
  const std::size_t newEnd = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldEnd) + delta);
  const std::string& text = storage_.string();
  // An edit inside one paragraph that makes no new one lays out only the lines around it.
  if (first == last && text.find('\n', from) >= newEnd && relayOutLines(first, location, removed, inserted)) {
    for (std::size_t i = last + 1; i < paragraphs_.size(); ++i) {
      paragraphs_[i].start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(paragraphs_[i].start) + delta);
    }
    placeParagraphs(first);
    setNeedsDisplay();
    return;
  }
  std::vector<Paragraph> made;
  for (std::size_t start = from;;) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string::npos || newline >= newEnd ? newEnd : newline;
    // Laid out when drawn or reached; a long paste's many paragraphs wait to be needed.
    made.push_back(estimatedParagraph(start, end - start));
    if (end >= newEnd) break;
    start = end + 1;
  }
  for (std::size_t i = last + 1; i < paragraphs_.size(); ++i) {
    paragraphs_[i].start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(paragraphs_[i].start) + delta);
  }
  paragraphs_.erase(paragraphs_.begin() + static_cast<std::ptrdiff_t>(first),
                    paragraphs_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  paragraphs_.insert(paragraphs_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(made.begin()),
                     std::make_move_iterator(made.end()));
  placeParagraphs(first);
  if (made.size() > 1) scheduleIdleLayout();
  setNeedsDisplay();
}

TextView::Paragraph TextView::estimatedParagraph(std::size_t start, std::size_t length) const {
  Paragraph paragraph;
  paragraph.start = start;
  paragraph.length = length;
  // About half an em a byte: close for Latin text, and corrected once laid out.
  const Font font = fontOf(typingAttributes_);
  const double width = containerWidth();
  const double lines = width > 0 ? std::max(1.0, std::ceil(static_cast<double>(length) * font.size * 0.5 / width)) : 1;
  paragraph.height = lines * TextLayout::lineHeight(font);
  // One empty line of that height stands for the text until it is laid out.
  Line placeholder;
  placeholder.height = paragraph.height;
  placeholder.ascent = TextLayout::ascent(font);
  paragraph.lines.push_back(placeholder);
  return paragraph;
}

void TextView::ensureLaidOut(std::size_t index) const {
  Paragraph& paragraph = paragraphs_[index];
  if (paragraph.laid) return;
  if (backgroundLayout_ && !editable_ && paragraph.length > kBackgroundLayoutBytes) {
    const_cast<TextView*>(this)->layOutInBackground(index);
    return;
  }
  install(index, layOutParagraph(paragraph.start, paragraph.length));
}

void TextView::layOutInBackground(std::size_t index) {
  Paragraph& paragraph = paragraphs_[index];
  if (paragraph.pending) return;
  paragraph.pending = true;
  // The worker gets copies; what it makes is taken only while the text is still the one it read.
  auto source = std::make_shared<LineSource>(sourceOf(paragraph.start, 0, drawnLength(paragraph.start, paragraph.length)));
  const WeakRef<View> weak = this;
  const std::uint64_t generation = generation_;
  const std::size_t start = paragraph.start;
  const std::size_t length = paragraph.length;
  BackgroundQueue::async(QualityOfService::userInitiated, [weak, source, generation, index, start, length] {
    auto laid = std::make_shared<std::vector<ParagraphLine>>(breakSource(*source));
    MainQueue::async([weak, source, laid, generation, index, start, length] {
      auto* view = static_cast<TextView*>(weak.get());
      if (!view || view->generation_ != generation || index >= view->paragraphs_.size()) return;
      const Paragraph& now = view->paragraphs_[index];
      if (now.laid || now.start != start || now.length != length) return;
      Paragraph made;
      made.start = start;
      made.length = length;
      made.lines = view->linesOf(start, *source, *laid);
      view->stackLines(made);
      view->install(index, std::move(made));
      view->setNeedsDisplay();
    });
  });
}

void TextView::install(std::size_t index, Paragraph made) const {
  Paragraph& paragraph = paragraphs_[index];
  made.top = paragraph.top;
  const double delta = made.height - paragraph.height;
  paragraph = std::move(made);
  if (delta == 0) return;
  for (std::size_t i = index + 1; i < paragraphs_.size(); ++i) paragraphs_[i].top += delta;
  // The view's height follows once the work at hand (a draw, a move) is done.
  if (heightStale_) return;
  heightStale_ = true;
  const WeakRef<View> weak = const_cast<TextView*>(this);
  (void)MainQueue::async([weak] {
    if (auto* view = static_cast<TextView*>(weak.get())) {
      view->heightStale_ = false;
      view->fitHeight();
    }
  });
}

void TextView::scheduleIdleLayout() const {
  if (idleLayout_ && !idleLayout_->isCancelled()) return;
  // On the clock, not at once: a long text shows and takes keys before all of it is laid out.
  constexpr TimeInterval kIdleDelay = 0.05;
  const WeakRef<View> weak = const_cast<TextView*>(this);
  idleLayout_ = MainQueue::asyncAfter(kIdleDelay, [weak] {
    if (auto* view = static_cast<TextView*>(weak.get())) view->layOutWhileIdle();
  });
}

void TextView::layOutWhileIdle() {
  idleLayout_.reset();
  // A slice of a frame at a time.
  constexpr double kSliceMs = 8;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
    if (paragraphs_[i].laid) continue;
    ensureLaidOut(i);
    if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() > kSliceMs) {
      scheduleIdleLayout();
      return;
    }
  }
}

void TextView::placeParagraphs(std::size_t from) {
  double top = from == 0 ? inset_.height : paragraphs_[from - 1].top + paragraphs_[from - 1].height;
  for (std::size_t i = from; i < paragraphs_.size(); ++i) {
    paragraphs_[i].top = top;
    top += paragraphs_[i].height;
  }
  fitHeight();
}

double TextView::usedHeight() const {
  if (paragraphs_.empty()) return 2 * inset_.height;
  return paragraphs_.back().top + paragraphs_.back().height + inset_.height;
}

ScrollView* TextView::enclosingScrollView() const {
  View* clip = superview();
  if (!dynamic_cast<ScrollView::ClipView*>(clip)) return nullptr;
  auto* scroll = dynamic_cast<ScrollView*>(clip->superview());
  return scroll && scroll->documentView() == this ? scroll : nullptr;
}

void TextView::fitHeight() {
  ScrollView* scroll = enclosingScrollView();
  if (!verticallyResizable_ || !scroll) return;
  const double height = std::max(std::ceil(usedHeight()), scroll->contentView().frame().height());
  if (std::abs(height - frame().height()) > 0.25) setFrameSize(Size{frame().width(), height});
}

void TextView::didResize(Size oldSize) {
  View::didResize(oldSize);
  if (frame().width() != laidWidth_) {
    layOutAll();
  } else if (frame().height() != oldSize.height) {
    fitHeight();
  }
}

Rect TextView::shownRect() const {
  if (ScrollView* scroll = enclosingScrollView()) return scroll->documentVisibleRect();
  return Rect::make(0, 0, frame().width(), frame().height());
}

TextView::LineAt TextView::lineForOffset(std::size_t offset) const {
  const auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), offset,
                                      [](std::size_t at, const Paragraph& p) { return at < p.start; });
  const std::size_t index = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (after - paragraphs_.begin()) - 1));
  ensureLaidOut(index);
  const Paragraph& paragraph = paragraphs_[index];
  const std::size_t local = offset - std::min(offset, paragraph.start);
  std::size_t line = 0;
  while (line + 1 < paragraph.lines.size() && paragraph.lines[line + 1].start <= local) ++line;
  return {index, line};
}

TextView::LineAt TextView::lineForY(double y) const {
  std::size_t index = 0;
  // Laying a paragraph out moves those after it: looked up again until the one found holds y.
  for (;;) {
    const auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), y,
                                        [](double at, const Paragraph& p) { return at < p.top; });
    index = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (after - paragraphs_.begin()) - 1));
    if (paragraphs_[index].laid) break;
    ensureLaidOut(index);
    if (!paragraphs_[index].laid) break;  // laid out off the main thread; the stand-in line for now
  }
  const Paragraph& paragraph = paragraphs_[index];
  std::size_t line = 0;
  while (line + 1 < paragraph.lines.size() && paragraph.top + paragraph.lines[line + 1].top <= y) ++line;
  return {index, line};
}

std::optional<TextView::LineAt> TextView::neighbour(LineAt at, int step) const {
  if (step < 0) {
    if (at.line > 0) return LineAt{at.paragraph, at.line - 1};
    if (at.paragraph == 0) return std::nullopt;
    ensureLaidOut(at.paragraph - 1);
    return LineAt{at.paragraph - 1, paragraphs_[at.paragraph - 1].lines.size() - 1};
  }
  if (at.line + 1 < paragraphs_[at.paragraph].lines.size()) return LineAt{at.paragraph, at.line + 1};
  if (at.paragraph + 1 >= paragraphs_.size()) return std::nullopt;
  ensureLaidOut(at.paragraph + 1);
  return LineAt{at.paragraph + 1, 0};
}

double TextView::lineTop(LineAt at) const { return paragraphs_[at.paragraph].top + lineOf(at).top; }

std::size_t TextView::lineEnd(LineAt at) const {
  const Paragraph& paragraph = paragraphs_[at.paragraph];
  // The last line ends with its paragraph; a wrapped one before the blanks the wrap left.
  if (at.line + 1 >= paragraph.lines.size()) return paragraph.start + paragraph.length;
  return paragraph.start + lineOf(at).drawnEnd;
}

double TextView::xOfOffset(LineAt at, std::size_t offset) const {
  const Line& line = lineOf(at);
  const std::size_t local = offset - std::min(offset, paragraphs_[at.paragraph].start);
  const std::string& text = storage_.string();
  const std::size_t base = paragraphs_[at.paragraph].start;
  for (const Piece& piece : line.pieces) {
    if (local > piece.end) continue;
    if (local <= piece.start) return inset_.width + piece.x;
    if (piece.attributes.attachment) return inset_.width + piece.x + piece.width;
    return inset_.width + piece.x +
           TextLayout::width(std::string_view(text).substr(base + piece.start, local - piece.start), piece.font);
  }
  return inset_.width + line.width;
}

std::size_t TextView::offsetAtX(LineAt at, double x) const {
  const Line& line = lineOf(at);
  const std::size_t base = paragraphs_[at.paragraph].start;
  const std::string& text = storage_.string();
  const double local = x - inset_.width;
  if (line.pieces.empty() || local >= line.width) return lineEnd(at);
  for (const Piece& piece : line.pieces) {
    if (local > piece.x + piece.width) continue;
    if (local <= piece.x) return base + piece.start;
    if (piece.attributes.attachment) {
      return base + (local < piece.x + piece.width / 2 ? piece.start : piece.end);
    }
    const std::string_view shown = std::string_view(text).substr(base + piece.start, piece.end - piece.start);
    return base + piece.start +
           Edit::offsetNearest(shown, local - piece.x, [&](std::string_view prefix) { return TextLayout::width(prefix, piece.font); });
  }
  return lineEnd(at);
}

std::size_t TextView::characterIndexForPoint(Point inView) const {
  if (paragraphs_.empty()) return 0;
  if (inView.y < inset_.height) return 0;
  if (inView.y >= usedHeight() - inset_.height) return storage_.length();
  return offsetAtX(lineForY(inView.y), inView.x);
}

std::vector<TextRange> TextView::visibleLineRanges() const {
  std::vector<TextRange> out;
  if (paragraphs_.empty()) return out;
  const Rect visible = shownRect();
  for (LineAt at = lineForY(visible.minY());;) {
    const Paragraph& paragraph = paragraphs_[at.paragraph];
    const Line& line = lineOf(at);
    const double top = paragraph.top + line.top;
    if (top >= visible.maxY()) break;
    if (paragraph.laid && top + line.height > visible.minY()) {
      out.push_back(TextRange{paragraph.start + line.start, line.drawnEnd - line.start});
    }
    const std::optional<LineAt> next = neighbour(at, 1);
    if (!next) break;
    at = *next;
  }
  return out;
}

std::vector<TextRange> TextView::lineRanges() const {
  std::vector<TextRange> out;
  for (std::size_t i = 0; i < paragraphs_.size(); ++i) ensureLaidOut(i);
  for (const Paragraph& paragraph : paragraphs_) {
    for (const Line& line : paragraph.lines) {
      out.push_back(TextRange{paragraph.start + line.start, line.drawnEnd - line.start});
    }
  }
  return out;
}

Rect TextView::caretRect() const {
  if (paragraphs_.empty()) return Rect::make(inset_.width, inset_.height, 1, TextLayout::lineHeight(fontOf({})));
  const LineAt at = lineForOffset(selection_.caret);
  const double x = std::round(xOfOffset(at, selection_.caret));
  return Rect::make(x, lineTop(at), 1, lineOf(at).height);
}

void TextView::scrollRangeToVisible(TextRange range) {
  ScrollView* scroll = enclosingScrollView();
  if (!scroll || paragraphs_.empty()) return;
  const LineAt from = lineForOffset(range.location);
  const LineAt to = lineForOffset(range.end());
  // The inset above the first line and below the last comes into view with them.
  const double top = std::max(0.0, lineTop(from) - inset_.height);
  const double bottom = lineTop(to) + lineOf(to).height + inset_.height;
  scroll->scrollRectToVisible(Rect::make(0, top, 1, bottom - top));
}

void TextView::scrollCaretToVisible() { scrollRangeToVisible(TextRange{selection_.caret, 0}); }

// Drawing.

void TextView::draw(Canvas& canvas) {
  // The window became key again with the view its first responder: the caret blinks anew.
  if (!blink_ && editable_ && isKeyResponder()) restartBlink();
  const AppearanceName appearance = effectiveAppearance();
  const Rect visible = shownRect();
  if (drawsBackground_) canvas.fillRect(visible, backgroundColor_.resolve(appearance));
  if (paragraphs_.empty()) return;
  const std::string& text = storage_.string();
  const bool key = window() && window()->isKeyWindow() && window()->firstResponder() == this;
  const Color mark = Appearance::resolve(key ? NamedColor::selectedTextBackground : NamedColor::unemphasizedSelectedContentBackground,
                                         appearance);
  const std::size_t selStart = selection_.start();
  const std::size_t selEnd = selection_.end();
  const double right = widthTracksView_ ? frame().width() - inset_.width : frame().width();
  for (LineAt at = lineForY(visible.minY());;) {
    const Paragraph& paragraph = paragraphs_[at.paragraph];
    const Line& line = lineOf(at);
    const double top = paragraph.top + line.top;
    if (top > visible.maxY()) break;
    const std::size_t lineStart = paragraph.start + line.start;
    const bool lastLine = at.line + 1 >= paragraph.lines.size();
    const std::size_t lineStop = lastLine ? paragraph.start + paragraph.length + 1 : paragraph.start + paragraph.lines[at.line + 1].start;
    if (selEnd > selStart && selStart < lineStop && selEnd > lineStart) {
      const double from = selStart <= lineStart ? inset_.width + (line.pieces.empty() ? 0 : line.pieces.front().x) : xOfOffset(at, selStart);
      // A selection that goes on past the line's end fills to the container's edge.
      const double to = selEnd >= lineStop ? right : xOfOffset(at, selEnd);
      canvas.fillRect(Rect::make(from, top, std::max(1.0, to - from), line.height), mark);
    }
    for (const Piece& piece : line.pieces) {
      const double x = inset_.width + piece.x;
      if (piece.attributes.attachment && piece.attributes.attachment->image) {
        const Size size = attachmentSize(*piece.attributes.attachment);
        canvas.drawImage(*piece.attributes.attachment->image, Rect::make(x, top + line.ascent - size.height, size.width, size.height));
        continue;
      }
      // Links show in the link colour, underlined, as the system's link text attributes draw them.
      const bool link = piece.attributes.link.has_value();
      const Color color = link ? Appearance::resolve(NamedColor::link, appearance)
                               : drawingColor(richText_ ? piece.attributes.foregroundColor : std::nullopt, appearance);
      const std::string_view shown = std::string_view(text).substr(paragraph.start + piece.start, piece.end - piece.start);
      canvas.drawText(shown, Point{x, top + line.ascent}, piece.font, color);
      if (link || (richText_ && piece.attributes.underlineStyle.value_or(0) != 0)) {
        canvas.strokeLine(Point{x, top + line.ascent + 2}, Point{x + piece.width, top + line.ascent + 2}, color);
      }
      if (richText_ && piece.attributes.strikethroughStyle.value_or(0) != 0) {
        const double middle = top + line.ascent - TextLayout::ascent(piece.font) / 3;
        canvas.strokeLine(Point{x, middle}, Point{x + piece.width, middle}, color);
      }
    }
    const std::optional<LineAt> next = neighbour(at, 1);
    if (!next) break;
    at = *next;
  }
  if (isCaretShown()) {
    const Rect caret = caretRect();
    canvas.fillRect(caret, Appearance::resolve(NamedColor::text, appearance));
  }
}

void TextView::resetCursorRects() {
  if (!isSelectable() || paragraphs_.empty()) return;
  const Rect visible = shownRect();
  addCursorRect(visible, Cursor::iBeam);
  // The pointing hand over the links that show.
  for (LineAt at = lineForY(visible.minY());;) {
    const Paragraph& paragraph = paragraphs_[at.paragraph];
    const Line& line = lineOf(at);
    const double top = paragraph.top + line.top;
    if (top > visible.maxY()) break;
    for (const Piece& piece : line.pieces) {
      if (piece.attributes.link) addCursorRect(Rect::make(inset_.width + piece.x, top, piece.width, line.height), Cursor::pointingHand);
    }
    const std::optional<LineAt> next = neighbour(at, 1);
    if (!next) break;
    at = *next;
  }
}

std::string TextView::describe() const {
  std::string out = View::describe() + " text (" + std::to_string(storage_.length()) + " bytes";
  if (!selection_.isEmpty()) out += ", " + std::to_string(selection_.length()) + " selected";
  out += ")";
  if (editable_) out += " editable";
  return out;
}

}  // namespace platform
