#include "platform/TextEditingLogic.h"

#include "platform/Event.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace platform::TextEditingLogic {
namespace {

struct Segment {
  std::size_t start = 0;
  std::size_t end = 0;
  bool isWord = false;
};

enum class Breaks { characters, words };

struct UTextCloser {
  void operator()(UText* text) const { utext_close(text); }
};

// The break positions ICU finds in the text, as byte offsets (ICU reads the UTF-8 in place),
// with whether each piece before a position is a word. An iterator that cannot be made gives
// the whole text as one piece.
std::vector<Segment> segments(std::string_view text, Breaks kind) {
  std::vector<Segment> out;
  if (text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, UTextCloser> utf8(
      utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status));
  std::unique_ptr<icu::BreakIterator> it(kind == Breaks::characters
                                             ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)
                                             : icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
  if (U_SUCCESS(status) && it) it->setText(utf8.get(), status);
  if (U_FAILURE(status) || !it) return {Segment{0, text.size(), true}};
  std::size_t last = 0;
  for (std::int32_t at = it->next(); at != icu::BreakIterator::DONE; at = it->next()) {
    const auto end = std::min(static_cast<std::size_t>(at), text.size());
    if (end <= last) continue;
    out.push_back({last, end, kind == Breaks::characters || it->getRuleStatus() != UBRK_WORD_NONE});
    last = end;
  }
  if (last < text.size()) out.push_back({last, text.size(), true});
  return out;
}

// Break positions looked up around an offset, so that a move or an edit in a long text costs
// what the characters near it cost, not the whole text. ICU backs up from the offset to a safe
// point and runs its rules forward from there, so the answers are those of a full pass. The
// iterators are made once per thread and pointed at each text in turn.
class LocalBreaks {
 public:
  LocalBreaks(std::string_view text, Breaks kind) : size_(text.size()) {
    UErrorCode status = U_ZERO_ERROR;
    utf8_.reset(utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status));
    it_ = kind == Breaks::characters ? iterator(characterIterator_, kind) : iterator(wordIterator_, kind);
    if (it_ && U_SUCCESS(status)) it_->setText(utf8_.get(), status);
    if (U_FAILURE(status)) it_ = nullptr;
  }
  ~LocalBreaks() {
    // The iterator keeps no reference to this text once it is done with it.
    UErrorCode status = U_ZERO_ERROR;
    if (it_) it_->setText(empty(), status);
  }
  LocalBreaks(const LocalBreaks&) = delete;
  LocalBreaks& operator=(const LocalBreaks&) = delete;

  explicit operator bool() const { return it_ != nullptr; }
  // The last break before `offset` (0 at least), and the first one after it (the size at most).
  // An offset inside a code point counts where it is: ICU's own `preceding` would count from the
  // code point's start, which may be a break itself.
  std::size_t before(std::size_t offset) {
    (void)it_->isBoundary(static_cast<std::int32_t>(offset));  // at the offset, or the next break after it
    return clampedAt(it_->previous(), 0);
  }
  std::size_t after(std::size_t offset) { return clampedAt(it_->following(static_cast<std::int32_t>(offset)), size_); }
  std::size_t atOrBefore(std::size_t offset) {
    return it_->isBoundary(static_cast<std::int32_t>(offset)) ? offset : clampedAt(it_->previous(), 0);
  }
  std::size_t atOrAfter(std::size_t offset) {
    return it_->isBoundary(static_cast<std::int32_t>(offset)) ? offset : clampedAt(it_->current(), size_);
  }
  // Whether the piece that ends at the break `end` is a word (its rule status).
  bool pieceBeforeIsWord(std::size_t end) {
    if (end >= size_) {
      it_->last();
    } else if (!it_->isBoundary(static_cast<std::int32_t>(end))) {
      return true;
    }
    return it_->getRuleStatus() != UBRK_WORD_NONE;
  }

 private:
  static icu::BreakIterator* iterator(std::unique_ptr<icu::BreakIterator>& held, Breaks kind) {
    if (held) return held.get();
    UErrorCode status = U_ZERO_ERROR;
    held.reset(kind == Breaks::characters ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)
                                          : icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) held.reset();
    return held.get();
  }
  static UText* empty() {
    thread_local UText* text = [] {
      UErrorCode status = U_ZERO_ERROR;
      return utext_openUTF8(nullptr, "", 0, &status);
    }();
    return text;
  }
  std::size_t clampedAt(std::int32_t at, std::size_t whenDone) const {
    if (at == icu::BreakIterator::DONE) return whenDone;
    return std::min(static_cast<std::size_t>(at), size_);
  }

  static thread_local std::unique_ptr<icu::BreakIterator> characterIterator_;
  static thread_local std::unique_ptr<icu::BreakIterator> wordIterator_;
  std::size_t size_;
  std::unique_ptr<UText, UTextCloser> utf8_;
  icu::BreakIterator* it_ = nullptr;
};

thread_local std::unique_ptr<icu::BreakIterator> LocalBreaks::characterIterator_;
thread_local std::unique_ptr<icu::BreakIterator> LocalBreaks::wordIterator_;

// Command-key equivalents go by what the key types, as the menus match them.
std::optional<Command> commandKeyCommand(std::string_view characters, bool shift) {
  if (characters.size() != 1) return std::nullopt;
  switch (characters.front()) {
    case 'x': case 'X': return Command::cut;
    case 'c': case 'C': return Command::copy;
    case 'v': case 'V': return Command::paste;
    case 'a': case 'A': return Command::selectAll;
    case 'z': case 'Z': return shift || characters.front() == 'Z' ? Command::redo : Command::undo;
    default: return std::nullopt;
  }
}

// The four modifiers a key binding looks at.
struct Held {
  bool shift = false;
  bool option = false;
  bool command = false;
  bool control = false;
  static Held of(std::uint64_t modifiers) {
    return {(modifiers & ModifierFlag::shift) != 0, (modifiers & ModifierFlag::option) != 0,
            (modifiers & ModifierFlag::command) != 0, (modifiers & ModifierFlag::control) != 0};
  }
};

KeyCommand movingCommand(Move move, bool shift) { return KeyCommand{Command::move, move, shift ? Extend::yes : Extend::no}; }

}  // namespace

std::optional<KeyCommand> commandForKey(std::uint16_t keyCode, std::string_view characters, std::uint64_t modifiers) {
  const auto [shift, option, command, control] = Held::of(modifiers);
  const auto moving = [shift](Move move) { return movingCommand(move, shift); };
  switch (keyCode) {
    case KeyCode::leftArrow:
      if (control) return std::nullopt;
      return moving(command ? Move::lineStart : option ? Move::wordLeft : Move::characterLeft);
    case KeyCode::rightArrow:
      if (control) return std::nullopt;
      return moving(command ? Move::lineEnd : option ? Move::wordRight : Move::characterRight);
    case KeyCode::upArrow:
    case KeyCode::home:
      if (control) return std::nullopt;
      return moving(Move::lineStart);
    case KeyCode::downArrow:
    case KeyCode::end:
      if (control) return std::nullopt;
      return moving(Move::lineEnd);
    case KeyCode::deleteKey:
      if (command || control) return std::nullopt;
      return KeyCommand{Command::deleteBackward};
    case KeyCode::forwardDelete:
      if (command || control) return std::nullopt;
      return KeyCommand{Command::deleteForward};
    default:
      break;
  }
  // The text system's bindings of Control-N and Control-P: down and up a line.
  if (control && !command && !option && !shift && characters.size() == 1) {
    if (characters == "n") return moving(Move::lineEnd);
    if (characters == "p") return moving(Move::lineStart);
  }
  if (!command || control || option) return std::nullopt;
  const auto found = commandKeyCommand(characters, shift);
  if (!found) return std::nullopt;
  // Shift goes only with Z (redo); Command-Shift-V and the like are other commands.
  if (shift && *found != Command::redo) return std::nullopt;
  return KeyCommand{*found};
}

std::optional<KeyCommand> textViewCommandForKey(std::uint16_t keyCode, std::string_view characters,
                                                std::uint64_t modifiers) {
  const auto [shift, option, command, control] = Held::of(modifiers);
  const auto moving = [shift](Move move) { return movingCommand(move, shift); };
  // Without Shift these keys scroll and leave the caret; with it they extend the selection.
  auto scrolling = [&](Move move) { return shift ? moving(move) : KeyCommand{Command::scroll, move, Extend::no}; };
  switch (keyCode) {
    case KeyCode::upArrow:
      if (control) return std::nullopt;
      return moving(command ? Move::textStart : option ? Move::paragraphStart : Move::lineUp);
    case KeyCode::downArrow:
      if (control) return std::nullopt;
      return moving(command ? Move::textEnd : option ? Move::paragraphEnd : Move::lineDown);
    case KeyCode::home:
      if (control || command) return std::nullopt;
      return scrolling(Move::textStart);
    case KeyCode::end:
      if (control || command) return std::nullopt;
      return scrolling(Move::textEnd);
    case KeyCode::pageUp:
      if (control || command) return std::nullopt;
      return option ? moving(Move::pageUp) : scrolling(Move::pageUp);
    case KeyCode::pageDown:
      if (control || command) return std::nullopt;
      return option ? moving(Move::pageDown) : scrolling(Move::pageDown);
    case KeyCode::deleteKey:
      if (option && !command && !control) return KeyCommand{Command::deleteWordBackward};
      break;
    case KeyCode::forwardDelete:
      if (option && !command && !control) return KeyCommand{Command::deleteWordForward};
      break;
    default:
      break;
  }
  if (control && !command && !option && !shift && characters.size() == 1) {
    if (characters == "n") return moving(Move::lineDown);
    if (characters == "p") return moving(Move::lineUp);
  }
  return commandForKey(keyCode, characters, modifiers);
}

bool isInsertableText(std::string_view characters) {
  if (characters.empty()) return false;
  for (std::size_t i = 0; i < characters.size();) {
    UChar32 c = 0;
    std::int32_t at = static_cast<std::int32_t>(i);
    U8_NEXT(characters.data(), at, static_cast<std::int32_t>(characters.size()), c);
    if (c < 0x20 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF)) return false;
    i = static_cast<std::size_t>(at);
  }
  return true;
}

std::vector<std::size_t> characterBoundaries(std::string_view text) {
  std::vector<std::size_t> bounds{0};
  for (const Segment& piece : segments(text, Breaks::characters)) bounds.push_back(piece.end);
  return bounds;
}

std::size_t previousCharacter(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  if (offset == 0) return 0;
  LocalBreaks breaks(text, Breaks::characters);
  return breaks ? breaks.before(offset) : 0;
}

std::size_t nextCharacter(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  LocalBreaks breaks(text, Breaks::characters);
  return breaks ? breaks.after(offset) : text.size();
}

std::size_t characterStartAtOrBefore(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  if (offset == 0) return 0;
  LocalBreaks breaks(text, Breaks::characters);
  return breaks ? breaks.atOrBefore(offset) : 0;
}

std::size_t characterEndAtOrAfter(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  if (offset == 0) return 0;
  LocalBreaks breaks(text, Breaks::characters);
  return breaks ? breaks.atOrAfter(offset) : text.size();
}

std::size_t previousWordStart(std::string_view text, std::size_t offset, WordBreaks breaks) {
  offset = std::min(offset, text.size());
  if (offset == 0) return 0;
  if (breaks == WordBreaks::hidden) return 0;
  LocalBreaks words(text, Breaks::words);
  if (!words) return 0;
  // From the end of the piece that holds the offset (or ends at it), back to a word's start.
  std::size_t end = words.atOrAfter(offset);
  for (;;) {
    const bool isWord = words.pieceBeforeIsWord(end);
    const std::size_t start = words.before(end);
    if (isWord || start == 0) return isWord ? start : 0;
    end = start;
  }
}

std::size_t nextWordEnd(std::string_view text, std::size_t offset, WordBreaks breaks) {
  if (offset >= text.size()) return text.size();
  if (breaks == WordBreaks::hidden) return text.size();
  LocalBreaks words(text, Breaks::words);
  if (!words) return text.size();
  for (std::size_t end = words.after(offset);; end = words.after(end)) {
    if (end >= text.size() || words.pieceBeforeIsWord(end)) return end;
  }
}

Selection wordAt(std::string_view text, std::size_t offset, WordBreaks breaks) {
  if (text.empty()) return Selection::at(0);
  if (breaks == WordBreaks::hidden) return {0, text.size()};
  LocalBreaks words(text, Breaks::words);
  if (!words) return {0, text.size()};
  // A click past the end takes the last piece; between two pieces, the one after the point
  // unless that is no word and the one before is.
  if (offset >= text.size()) return {words.before(text.size()), text.size()};
  const std::size_t start = words.atOrBefore(offset);
  const std::size_t end = words.after(start);
  if (offset == start && start > 0 && !words.pieceBeforeIsWord(end) && words.pieceBeforeIsWord(start)) {
    return {words.before(start), start};
  }
  return {start, end};
}

Selection paragraphAt(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::size_t before = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
  const std::size_t newline = text.find('\n', offset);
  return {start, newline == std::string_view::npos ? text.size() : newline + 1};
}

Selection clamped(std::string_view text, Selection selection) {
  return {characterStartAtOrBefore(text, selection.anchor), characterStartAtOrBefore(text, selection.caret)};
}

Selection moved(std::string_view text, Selection selection, Move move, Extend extend, WordBreaks breaks) {
  const bool collapsing = extend == Extend::no && !selection.isEmpty();
  if (collapsing && move == Move::characterLeft) return Selection::at(selection.start());
  if (collapsing && move == Move::characterRight) return Selection::at(selection.end());
  const bool leftward = move == Move::characterLeft || move == Move::wordLeft || move == Move::lineStart ||
                        move == Move::lineUp || move == Move::paragraphStart || move == Move::textStart ||
                        move == Move::pageUp;
  const std::size_t from = !collapsing ? selection.caret : leftward ? selection.start() : selection.end();
  std::size_t to = from;
  switch (move) {
    case Move::characterLeft: to = previousCharacter(text, from); break;
    case Move::characterRight: to = nextCharacter(text, from); break;
    case Move::wordLeft: to = previousWordStart(text, from, breaks); break;
    case Move::wordRight: to = nextWordEnd(text, from, breaks); break;
    case Move::lineStart:
    case Move::lineUp:
    case Move::textStart:
    case Move::pageUp: to = 0; break;
    case Move::lineEnd:
    case Move::lineDown:
    case Move::textEnd:
    case Move::pageDown: to = text.size(); break;
    case Move::paragraphStart: {
      // From a paragraph's start, on to the start of the one before.
      const std::size_t probe = from > 0 && text[from - 1] == '\n' ? from - 1 : from;
      const std::size_t newline = probe == 0 ? std::string_view::npos : text.rfind('\n', probe - 1);
      to = newline == std::string_view::npos ? 0 : newline + 1;
      break;
    }
    case Move::paragraphEnd: {
      const std::size_t probe = from < text.size() && text[from] == '\n' ? from + 1 : from;
      to = std::min(text.find('\n', probe), text.size());
      break;
    }
  }
  if (extend == Extend::yes) return {selection.anchor, to};
  return Selection::at(to);
}

State replacingSelection(const State& state, std::string_view inserted) {
  const Selection selection = clamped(state.text, state.selection);
  State out = state;
  out.text.replace(selection.start(), selection.length(), inserted);
  // What was put in can join the character after it (a letter before a combining accent, a
  // Hangul lead before its vowel): the caret goes after the whole character it is in.
  out.selection = Selection::at(characterEndAtOrAfter(out.text, selection.start() + inserted.size()));
  return out;
}

State deletingBackward(const State& state) {
  const Selection selection = clamped(state.text, state.selection);
  if (!selection.isEmpty()) return replacingSelection(state, "");
  const std::size_t start = previousCharacter(state.text, selection.caret);
  return replacingSelection({state.text, {start, selection.caret}}, "");
}

State deletingForward(const State& state) {
  const Selection selection = clamped(state.text, state.selection);
  if (!selection.isEmpty()) return replacingSelection(state, "");
  const std::size_t end = nextCharacter(state.text, selection.caret);
  return replacingSelection({state.text, {selection.caret, end}}, "");
}

State deletingWordBackward(const State& state) {
  const Selection selection = clamped(state.text, state.selection);
  if (!selection.isEmpty()) return replacingSelection(state, "");
  return replacingSelection({state.text, {previousWordStart(state.text, selection.caret), selection.caret}}, "");
}

State deletingWordForward(const State& state) {
  const Selection selection = clamped(state.text, state.selection);
  if (!selection.isEmpty()) return replacingSelection(state, "");
  return replacingSelection({state.text, {selection.caret, nextWordEnd(state.text, selection.caret)}}, "");
}

Change changeBetween(std::string_view before, std::string_view after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t head = 0;
  while (head < shorter && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  return {head, before.size() - head - tail, after.size() - head - tail};
}

bool continuesTyping(const Change& last, const Change& next) {
  return next.removed == 0 && next.location == last.location + last.inserted;
}

std::string selectedText(const State& state) {
  const Selection selection = clamped(state.text, state.selection);
  return state.text.substr(selection.start(), selection.length());
}

std::size_t offsetNearest(std::string_view text, double x, const std::function<double(std::string_view prefix)>& widthOf) {
  const auto bounds = characterBoundaries(text);
  std::size_t best = 0;
  double bestDistance = INFINITY;
  for (const std::size_t bound : bounds) {
    const double distance = std::abs(widthOf(text.substr(0, bound)) - x);
    if (distance >= bestDistance) break;  // widths grow left to right
    bestDistance = distance;
    best = bound;
  }
  return best;
}

}  // namespace platform::TextEditingLogic
