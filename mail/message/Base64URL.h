#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// Base64url text (RFC 4648 section 5) without padding, as OAuth and the Gmail raw formats use.
namespace Base64URL {
std::string encode(const std::vector<std::uint8_t>& bytes);
std::string encode(std::string_view bytes);
// Padding is optional. Any character outside the alphabet, white space included, or a
// length no encoder produces, gives nothing.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
// The same, as text: a message's bytes without a second copy.
std::optional<std::string> decodeToString(std::string_view text);
}  // namespace Base64URL

}  // namespace mail
