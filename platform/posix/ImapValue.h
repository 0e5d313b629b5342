#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace posix {

// One item of an IMAP server response: NIL, an atom (numbers and flags included), a quoted
// string or literal, or a parenthesised list.
struct ImapValue {
  enum class Kind { nil, atom, string, list };
  Kind kind = Kind::nil;
  std::string text;               // atom or string
  std::vector<ImapValue> items;   // list

  bool isNil() const { return kind == Kind::nil; }
  bool isList() const { return kind == Kind::list; }
  bool isText() const { return kind == Kind::atom || kind == Kind::string; }
  // Atom compared without letter case.
  bool isAtom(std::string_view word) const;
  // The text of an atom or string; none for NIL and lists.
  std::optional<std::string> string() const;
  // The list item at `index`, or a NIL value when there is none.
  const ImapValue& at(std::size_t index) const;
  std::optional<std::uint32_t> number() const;
};

// One whole response: a line with its literals, split into values. Atoms keep bracketed
// sections whole ("BODY[HEADER.FIELDS (REFERENCES)]", "[CAPABILITY IMAP4rev1]").
struct ImapResponse {
  std::vector<ImapValue> values;
  std::string line;  // the text with literals left out, for status texts

  bool isUntagged() const { return !values.empty() && values[0].isAtom("*"); }
  bool isContinuation() const { return !values.empty() && values[0].isAtom("+"); }
  // The words after the tag and the status word ("OK", "NO", ...) of a status response.
  std::string statusText() const;
};

// Limits that keep a hostile or broken server from exhausting memory or the stack.
inline constexpr std::size_t kImapMostLiteralBytes = 64u << 20;
inline constexpr std::size_t kImapMostNesting = 64;
// One response, lines and literals together: the largest message we take and its lines fit
// with room, while a response of many literals, each within its cap, cannot grow without end.
inline constexpr std::size_t kImapMostResponseBytes = 2 * kImapMostLiteralBytes;
// Untagged responses one command keeps. Our listings ask for a few hundred messages and
// mailbox lists run to thousands; a flood of small lines costs far more memory than its
// bytes, so the count is capped as well as the bytes.
inline constexpr std::size_t kImapMostUntaggedResponses = 100'000;
// What one command's parsed answers may keep in memory, counted as `imapKeptBytes` counts: a
// parsed atom costs some 64 bytes however short its text, so bytes of text alone do not bound it.
inline constexpr std::size_t kImapMostUntaggedBytes = kImapMostResponseBytes;

// The memory a parsed response holds: its values, their texts and lists, and its line, each
// heap block rounded as the allocator rounds it.
std::size_t imapKeptBytes(const ImapResponse& response);

// Splits the text of one response (literals in place as "{n}\r\n" + bytes) into values.
// Unbalanced parentheses, nesting beyond the limit or a broken literal fail with a reason; so
// does a response whose parsed form would keep more than `mostKeptBytes`, with
// `kImapPastKeptBytes`, before it is built whole.
inline constexpr std::string_view kImapPastKeptBytes = "response keeps more than the room left";
[[nodiscard]] std::expected<ImapResponse, std::string> parseImapResponse(
    std::string_view text, std::size_t mostKeptBytes = kImapMostUntaggedBytes);

}  // namespace posix
