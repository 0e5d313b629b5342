#include "platform/sim/FocusedText.h"

#include "platform/Event.h"
#include "platform/Pasteboard.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace sim {
namespace {

// Character boundaries (extended grapheme clusters) as byte offsets, the start and end included.
std::vector<std::size_t> boundaries(const std::string& text) {
  std::vector<std::size_t> bounds{0};
  if (text.empty()) return bounds;
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) {
    bounds.push_back(text.size());
    return bounds;
  }
  it->setText(unicode);
  std::size_t bytes = 0;
  std::int32_t last = 0;
  for (std::int32_t at = it->next(); at != icu::BreakIterator::DONE; at = it->next()) {
    std::string piece;
    unicode.tempSubString(last, at - last).toUTF8String(piece);
    bytes += piece.size();
    bounds.push_back(bytes);
    last = at;
  }
  return bounds;
}

bool printable(const std::string& typed) {
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(typed);
  for (std::int32_t i = 0; i < unicode.length();) {
    const UChar32 c = unicode.char32At(i);
    if (c < 0x20 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF)) return false;
    i += U16_LENGTH(c);
  }
  return !typed.empty();
}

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
  if (printable(keyDown.characters)) insert(keyDown.characters);
}

}  // namespace sim
