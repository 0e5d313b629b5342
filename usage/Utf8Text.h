#pragma once

#include <string>
#include <string_view>

namespace usage {

// Text from outside tools arrives as bytes; these turn it into well-formed UTF-8 or Unicode
// scalars, each broken sequence becoming U+FFFD.
namespace Utf8Text {
std::string repaired(std::string_view bytes);
std::u32string scalars(std::string_view bytes);
std::string fromScalars(std::u32string_view scalars);
bool isValid(std::string_view bytes);
}  // namespace Utf8Text

}  // namespace usage
