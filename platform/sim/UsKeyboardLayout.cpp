/*
 * Translates between characters and key presses through two tables, one of keys and one of
 * dead-key accents. strokesFor() searches them by text and charactersFor() searches the key table
 * by code, while charactersIgnoringModifiers() calls charactersFor() twice to tell text the layout
 * gave from text that came another way. A dead key has an empty Option column, so charactersFor()
 * returns nothing for it and its accented letters are found in the second table.
 */
#include "platform/sim/UsKeyboardLayout.h"

#include "platform/Event.h"

#include <array>
#include <string_view>

namespace sim::UsKeyboardLayout {
namespace {

using platform::ModifierFlag::option;
using platform::ModifierFlag::shift;

// One key's row. An empty column means the combination types nothing, so a search by text has to
// skip it.
struct Key {
  std::uint16_t code;
  std::string_view plain;
  std::string_view shifted;
  std::string_view withOption = {};
  std::string_view withShiftOption = {};
};

// ANSI key codes; the Option column holds the characters this program's users meet most.
constexpr std::array kKeys = {
    Key{0, "a", "A", "å", "Å"},   Key{1, "s", "S", "ß", "Í"},   Key{2, "d", "D", "∂", "Î"},
    Key{3, "f", "F", "ƒ", "Ï"},   Key{4, "h", "H", "˙", "Ó"},   Key{5, "g", "G", "©", "˝"},
    Key{6, "z", "Z", "Ω", "¸"},   Key{7, "x", "X", "≈", "˛"},   Key{8, "c", "C", "ç", "Ç"},
    Key{9, "v", "V", "√", "◊"},   Key{11, "b", "B", "∫", "ı"},  Key{12, "q", "Q", "œ", "Œ"},
    Key{13, "w", "W", "∑", "„"},  Key{14, "e", "E", "", "´"},   Key{15, "r", "R", "®", "‰"},
    Key{16, "y", "Y", "¥", "Á"},  Key{17, "t", "T", "†", "ˇ"},  Key{18, "1", "!", "¡", "⁄"},
    Key{19, "2", "@", "™", "€"},  Key{20, "3", "#", "£", "‹"},  Key{21, "4", "$", "¢", "›"},
    Key{22, "6", "^", "§", "ﬂ"},  Key{23, "5", "%", "∞", "ﬁ"},  Key{24, "=", "+", "≠", "±"},
    Key{25, "9", "(", "ª", "·"},  Key{26, "7", "&", "¶", "‡"},  Key{27, "-", "_", "–", "—"},
    Key{28, "8", "*", "•", "°"},  Key{29, "0", ")", "º", "‚"},  Key{30, "]", "}", "‘", "’"},
    Key{31, "o", "O", "ø", "Ø"},  Key{32, "u", "U", "", "¨"},   Key{33, "[", "{", "“", "”"},
    Key{34, "i", "I", "", "ˆ"},   Key{35, "p", "P", "π", "∏"},  Key{37, "l", "L", "¬", "Ò"},
    Key{38, "j", "J", "∆", "Ô"},  Key{39, "'", "\"", "æ", "Æ"}, Key{40, "k", "K", "˚", ""},
    Key{41, ";", ":", "…", "Ú"},  Key{42, "\\", "|", "«", "»"}, Key{43, ",", "<", "≤", "¯"},
    Key{44, "/", "?", "÷", "¿"},  Key{45, "n", "N", "", "˜"},   Key{46, "m", "M", "µ", "Â"},
    Key{47, ".", ">", "≥", "˘"},  Key{49, " ", " ", " ", " "},  Key{50, "`", "~", "", "`"},
    Key{36, "\r", "\r"},          Key{48, "\t", "\t"},          Key{53, "\x1b", "\x1b"},
};

// Accented letters: the Option key that marks the accent (a dead key), then the letter.
struct Accent {
  std::uint16_t deadKey;
  // Must stay ASCII, one byte per letter, because strokesFor() indexes it by byte while it indexes
  // the accented text by character. The two are paired by position, so a letter added to one needs
  // its partner at the same place in the other.
  std::string_view letters;  // base letters
  std::string_view accented; // the same letters with the accent, one UTF-8 character each
};
constexpr std::array kAccents = {
    Accent{14, "aeiouAEIOU", "áéíóúÁÉÍÓÚ"},
    Accent{50, "aeiouAEIOU", "àèìòùÀÈÌÒÙ"},
    Accent{34, "aeiouAEIOU", "âêîôûÂÊÎÔÛ"},
    Accent{32, "aeiouyAEIOUY", "äëïöüÿÄËÏÖÜŸ"},
    Accent{45, "anoANO", "ãñõÃÑÕ"},
};

// Counts UTF-8 characters by stepping over continuation bytes (10xxxxxx). For "áé" and n = 1 it
// skips two bytes and returns the two of "é"; past the end it returns an empty view.
std::string_view nthCharacter(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n && at < text.size(); ++i) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  std::size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return at < text.size() ? text.substr(at, end - at) : std::string_view{};
}

}  // namespace

std::vector<Stroke> strokesFor(const std::string& character) {
  // The Return key's row holds "\r", so a line feed would not be found in the table; the press it
  // becomes types "\r".
  if (character == "\n") return {Stroke{platform::KeyCode::returnKey, 0, "\r"}};
  // Plain and Shift columns of the whole table come before any Option column, so the simplest
  // press wins: "`" is found as key 50 alone, though Shift and Option on that key type it too.
  for (const Key& key : kKeys) {
    if (key.plain == character) return {Stroke{key.code, 0, character}};
    if (key.shifted == character) return {Stroke{key.code, shift, character}};
  }
  for (const Key& key : kKeys) {
    // Without the emptiness checks an empty character would match the first dead key's blank
    // column.
    if (!key.withOption.empty() && key.withOption == character) return {Stroke{key.code, option, character}};
    if (!key.withShiftOption.empty() && key.withShiftOption == character) {
      return {Stroke{key.code, shift | option, character}};
    }
  }
  // "É" is at index 6 of the first row, whose base is "E": Option with key 14 types nothing, then
  // Shift with key 14 types "É". Characters the key table already holds never get here, so "Í" is
  // a single press of key 1 with Shift and Option.
  for (const Accent& accent : kAccents) {
    for (std::size_t i = 0; i < accent.letters.size(); ++i) {
      if (nthCharacter(accent.accented, i) != character) continue;
      const std::string base(1, accent.letters[i]);
      // Recurses one level only, since the base letters are in the plain and Shift columns.
      // front() is valid because each return path yields at least one stroke.
      const auto letter = strokesFor(base).front();
      return {Stroke{accent.deadKey, option, ""}, Stroke{letter.keyCode, letter.flags, character}};
    }
  }
  return {Stroke{0, 0, character}};
}

std::string charactersFor(std::uint16_t keyCode, std::uint64_t flags) {
  const bool shifted = (flags & shift) != 0;
  const bool optioned = (flags & option) != 0;
  // The layout's Command and Control tables ignore caps lock; elsewhere it capitalises letters.
  const bool capitals = (flags & platform::ModifierFlag::capsLock) != 0 &&
                        (flags & (platform::ModifierFlag::command | platform::ModifierFlag::control)) == 0;
  for (const Key& key : kKeys) {
    if (key.code != keyCode) continue;
    // Option is settled before caps lock is looked at, so caps lock does not change what the
    // Option columns give.
    if (optioned) return std::string(shifted ? key.withShiftOption : key.withOption);
    // Caps lock turns "a" into "A" but leaves "1" as it is; with Shift also held a letter stays a
    // capital.
    const bool letter = key.plain.size() == 1 && key.plain[0] >= 'a' && key.plain[0] <= 'z';
    return std::string(shifted || (capitals && letter) ? key.shifted : key.plain);
  }
  return {};
}

std::string charactersIgnoringModifiers(std::uint16_t keyCode, std::uint64_t flags, const std::string& typed) {
  using namespace platform::ModifierFlag;
  // Masking to Shift drops caps lock and Option: Option on key 0 types "å" but gives "a" here.
  std::string plain = charactersFor(keyCode, flags & shift);
  if (plain.empty()) return typed;
  // With caps lock, "A" on key 0 matches the layout and gives "a". A palette's "é" on key 0 with
  // no flags does not match, and is returned as it came.
  const bool fromLayout = typed == charactersFor(keyCode, flags);
  // With one of these held, the typed text may differ from the table, as a control character does,
  // yet the key's plain text is still wanted.
  const bool modified = (flags & (option | control | command)) != 0;
  return fromLayout || modified ? plain : typed;
}

}  // namespace sim::UsKeyboardLayout
