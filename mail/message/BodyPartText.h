#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mail {

// The text of one MIME body part, read by the character set its own Content-Type declares.
namespace BodyPartText {
// The `charset` parameter of a Content-Type value, without quotes; none when it has none.
std::optional<std::string> charset(std::string_view contentType);
// The bytes as UTF-8: converted from the declared character set (a name the converters do not
// know reads as UTF-8), else read as UTF-8. Bytes invalid in that set give nothing.
std::optional<std::string> decode(std::string_view bytes, const std::optional<std::string>& charset);
}  // namespace BodyPartText

}  // namespace mail
