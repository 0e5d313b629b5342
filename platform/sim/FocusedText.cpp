#include "platform/sim/FocusedText.h"

#include "platform/Event.h"
#include "platform/Pasteboard.h"
#include "platform/TextEditingLogic.h"

#include <unicode/unistr.h>

namespace sim {
namespace {

std::vector<std::size_t> boundaries(const std::string& text) { return platform::TextEditingLogic::characterBoundaries(text); }

std::string utf8(const std::u16string& units) {
  std::string out;
  icu::UnicodeString(reinterpret_cast<const UChar*>(units.data()), static_cast<std::int32_t>(units.size()))
      .toUTF8String(out);
  return out;
}

}  // namespace

std::size_t FocusedText::caretCharacter() const {
  const auto bounds = boundaries(text);
  std::size_t count = 0;
  while (count + 1 < bounds.size() && bounds[count + 1] <= caret) ++count;
  return count;
}

void FocusedText::placeCaret(std::size_t character) {
  const auto bounds = boundaries(text);
  caret = bounds[std::min(character, bounds.size() - 1)];
}

void FocusedText::insert(const std::string& typed) {
  caret = std::min(caret, text.size());
  text.insert(caret, typed);
  caret += typed.size();
}

void FocusedText::take(const platform::SystemEvent& keyDown) {
  using namespace platform;
  caret = std::min(caret, text.size());
  const bool command = (keyDown.flags & ModifierFlag::command) != 0;
  if (command) {
    if (keyDown.keyCode == KeyCode::v) insert(Pasteboard::general().string().value_or(std::string()));
    return;
  }
  const auto bounds = boundaries(text);
  switch (keyDown.keyCode) {
    case KeyCode::deleteKey:
      for (std::size_t i = bounds.size(); i-- > 1;) {
        if (bounds[i] > caret) continue;
        const std::size_t start = bounds[i - 1];
        text.erase(start, caret - start);
        caret = start;
        break;
      }
      return;
    case KeyCode::leftArrow:
      for (std::size_t i = bounds.size(); i-- > 0;) {
        if (bounds[i] < caret) {
          caret = bounds[i];
          break;
        }
      }
      return;
    case KeyCode::rightArrow:
      for (const std::size_t bound : bounds) {
        if (bound > caret) {
          caret = bound;
          break;
        }
      }
      return;
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
      insert("\n");
      return;
    default:
      break;
  }
  // A posted Unicode string is inserted as it is, line breaks included.
  if (!keyDown.unicodeString.empty()) {
    insert(utf8(keyDown.unicodeString));
    return;
  }
  if (platform::TextEditingLogic::isInsertableText(keyDown.characters)) insert(keyDown.characters);
}

}  // namespace sim
