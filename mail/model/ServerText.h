#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mail {

// What a mail server wrote, before a person sees it: a server may answer with any amount of
// text, and the window showing it must stay readable and quick to lay out.
namespace ServerText {

inline constexpr std::size_t kMostShownCharacters = 300;
// One character can be any number of marks or joined emoji, so the bytes are bounded too.
inline constexpr std::size_t kMostShownBytes = 2048;

// The text trimmed; past `kMostShownCharacters` characters or `kMostShownBytes` bytes, the
// whole characters that fit (trailing blanks dropped) followed by "…". A character larger than
// the byte bound is left out with all that follows it. Costs what is kept, not the text's length.
std::string shown(std::string_view text);
// Whether `shown` leaves part of the text out; the caller logs the whole with `forLog`.
bool isShortened(std::string_view text);
// The whole text for the log, every occurrence of `secret` (the password sent, say) blanked.
std::string forLog(std::string_view text, std::string_view secret);

}  // namespace ServerText
}  // namespace mail
