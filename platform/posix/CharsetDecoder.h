#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace posix {

// Text in a named character set to UTF-8, through ICU's converters.
namespace CharsetDecoder {
// Whether ICU knows the name (aliases such as "latin1" included).
bool isKnown(std::string_view charset);
// The bytes as UTF-8; none when the name is unknown or a byte sequence is invalid in it.
std::optional<std::string> decode(std::string_view bytes, std::string_view charset);
}  // namespace CharsetDecoder

}  // namespace posix
