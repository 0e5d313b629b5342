#pragma once

#include <cstddef>
#include <string>

namespace platform {
struct SystemEvent;
}

namespace sim {

// The text that has the keyboard in a simulated application (an editor's document), with
// its caret as a byte offset. It takes key-downs as a plain text view does: Delete removes
// the character before the caret, Left and Right move the caret one character, Return
// starts a new line, Command-V pastes the general pasteboard's text, and anything else
// inserts what the key typed.
struct FocusedText {
  std::string text;
  std::size_t caret = 0;

  void take(const platform::SystemEvent& keyDown);
  // The caret counted in characters from the start.
  std::size_t caretCharacter() const;
  // Puts the caret after `character` characters (at the end when the text has fewer).
  void placeCaret(std::size_t character);
  void insert(const std::string& typed);
};

}  // namespace sim
