#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` with every "%XY" escape (two hex digits) turned back into its byte; a "%" without two
// hex digits after it stays as it is.
std::string percentDecoded(std::string_view text);

}  // namespace platform
