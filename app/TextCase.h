#pragma once

#include <string>
#include <string_view>

// Full Unicode case mappings of UTF-8 text, without a locale (one character may map to
// several: "ß" upper-cases to "SS").
namespace TextCase {
std::string upper(std::string_view text);
std::string lower(std::string_view text);
}  // namespace TextCase
