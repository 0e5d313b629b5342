#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The editing of one line of text as the system's fields do it: a caret and a selection over
// UTF-8 text (byte offsets on character boundaries), moves by character, word and line, edits
// that replace the selection, and the keys that ask for them. Values in, values out; the
// fields hold the state, the pasteboard and the undo record.
namespace TextEditingLogic {

// The selection runs from where it was started (the anchor) to where it was extended to (the
// caret); an empty one is a plain insertion point.
struct Selection {
  std::size_t anchor = 0;
  std::size_t caret = 0;

  static Selection at(std::size_t offset) { return {offset, offset}; }
  std::size_t start() const { return anchor < caret ? anchor : caret; }
  std::size_t end() const { return anchor < caret ? caret : anchor; }
  std::size_t length() const { return end() - start(); }
  bool isEmpty() const { return anchor == caret; }
  friend bool operator==(const Selection&, const Selection&) = default;
};

struct State {
  std::string text;
  Selection selection;
  friend bool operator==(const State&, const State&) = default;
};

// Secure text hides where its words end: word moves and word selection treat it as one word.
enum class WordBreaks { shown, hidden };

enum class Move {
  characterLeft,
  characterRight,
  wordLeft,
  wordRight,
  lineStart,
  lineEnd,
  // A text view's own: a laid-out line up or down (a field goes to its ends), the paragraph's
  // and the text's ends, and a page of lines.
  lineUp,
  lineDown,
  paragraphStart,
  paragraphEnd,
  textStart,
  textEnd,
  pageUp,
  pageDown,
};

enum class Extend { no, yes };

// What a key asks of a field.
enum class Command {
  move,            // with `move` and `extend`
  deleteBackward,  // the selection, else the character before the caret
  deleteForward,   // the selection, else the character after it
  cut,
  copy,
  paste,
  selectAll,
  undo,
  redo,
  deleteWordBackward,  // the selection, else back to the start of the word before the caret
  deleteWordForward,
  scroll,  // a text view scrolls by `move` (text's start or end, a page) and leaves the caret
};

struct KeyCommand {
  Command command = Command::move;
  Move move = Move::characterLeft;
  Extend extend = Extend::no;
  friend bool operator==(const KeyCommand&, const KeyCommand&) = default;
};

// The editing command of a key-down: arrows (Shift extends, Option moves by word, Command to
// the line's ends; Up and Down to the ends of a one-line field, as Control-P and Control-N
// do), Home and End, Delete and Forward Delete, and Command with X, C, V, A, Z and Shift-Z.
// `charactersIgnoringModifiers` is the event's: letters are matched whatever Option or the
// layout make the key type. None for every other key, typing included.
std::optional<KeyCommand> commandForKey(std::uint16_t keyCode, std::string_view charactersIgnoringModifiers,
                                        std::uint64_t modifiers);

// The same for a multi-line text view, as the system's text views bind them: Up and Down by a
// laid-out line, Option with them to the paragraph's ends, Command with them to the text's ends;
// Home, End, Page Up and Page Down scroll, and with Shift extend the selection that far; Option
// with Delete and Forward Delete deletes a word. The rest as a field's.
std::optional<KeyCommand> textViewCommandForKey(std::uint16_t keyCode, std::string_view charactersIgnoringModifiers,
                                                std::uint64_t modifiers);

// Whether the characters of a key-down are text to insert (nothing below space, no Delete and
// none of the function keys' private-use characters).
bool isInsertableText(std::string_view characters);

// Character boundaries (extended grapheme clusters), 0 and the text's size included.
std::vector<std::size_t> characterBoundaries(std::string_view text);
std::size_t previousCharacter(std::string_view text, std::size_t offset);
std::size_t nextCharacter(std::string_view text, std::size_t offset);
// The character boundary at or before `offset`, and the one at or after it (the text's size past
// its end). These and the moves look only at the characters around the offset.
std::size_t characterStartAtOrBefore(std::string_view text, std::size_t offset);
std::size_t characterEndAtOrAfter(std::string_view text, std::size_t offset);
// The start of the word at or before `offset`, and the end of the word at or after it (blanks
// and punctuation between words are passed over).
std::size_t previousWordStart(std::string_view text, std::size_t offset, WordBreaks breaks = WordBreaks::shown);
std::size_t nextWordEnd(std::string_view text, std::size_t offset, WordBreaks breaks = WordBreaks::shown);
// What a double click at `offset` selects: the word there, else the run of blanks or the one
// mark there.
Selection wordAt(std::string_view text, std::size_t offset, WordBreaks breaks = WordBreaks::shown);

// What a triple click at `offset` selects: the paragraph there with its line break.
Selection paragraphAt(std::string_view text, std::size_t offset);

// The selection after a move. Without Shift a selection collapses: Left and Right to its
// start and end, the others move from the selection's side they point to.
Selection moved(std::string_view text, Selection selection, Move move, Extend extend,
                WordBreaks breaks = WordBreaks::shown);

// The selection kept inside the text and on character boundaries.
Selection clamped(std::string_view text, Selection selection);

// Typing and pasting: the selection becomes `inserted`, the caret after it, at the end of the
// character it ends in (typed before a combining accent, a letter takes the accent).
State replacingSelection(const State& state, std::string_view inserted);
// Delete and Forward Delete; the state is unchanged when there is nothing to delete.
State deletingBackward(const State& state);
State deletingForward(const State& state);
std::string selectedText(const State& state);

// Option-Delete and Option-Forward Delete: the selection, else to the word's start before the
// caret or its end after it.
State deletingWordBackward(const State& state);
State deletingWordForward(const State& state);

// One edit as an undo record keeps it: bytes [location, location + removed) of the text before
// became bytes [location, location + inserted) of the text after. Undo puts the removed bytes
// back as they were, broken UTF-8 included: nothing is moved to a character boundary.
struct Change {
  std::size_t location = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;
  friend bool operator==(const Change&, const Change&) = default;
};
// The least change that makes `before` into `after` (their common head and tail kept).
Change changeBetween(std::string_view before, std::string_view after);
// Whether typing `next` goes on where `last` left off, so both undo as one step.
bool continuesTyping(const Change& last, const Change& next);

// The character boundary nearest to `x`, where `widthOf` measures a prefix of the text as drawn.
std::size_t offsetNearest(std::string_view text, double x, const std::function<double(std::string_view prefix)>& widthOf);

}  // namespace TextEditingLogic

}  // namespace platform
