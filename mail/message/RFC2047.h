#pragma once

#include <string>
#include <string_view>

namespace mail {

// Encoded words for header text: "=?UTF-8?B?" + base64 + "?=", each under 76 characters,
// folded with CRLF and a space.
namespace RFC2047 {

// True when some character lies outside ASCII.
bool needsEncoding(std::string_view text);
// ASCII text unchanged, however long; anything else as encoded words.
std::string encodeIfNeeded(std::string_view text);
// Encoded words whatever the text: chunks of whole characters of at most 45 UTF-8 bytes.
std::string encode(std::string_view text);

}  // namespace RFC2047
}  // namespace mail
