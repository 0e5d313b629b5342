#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reading unsigned numbers from text by the usual integer rules, shared by the hex colour
// reader and the clipboard's entity decoder.
namespace UnsignedNumberText {

// The value of one ASCII digit up to base 16, or -1.
int digitValue(char c);

// An optional "+", or a "-" that only a zero survives, then one or more ASCII digits of the
// radix (2 to 16); nothing when it does not fit 32 bits.
std::optional<std::uint32_t> parse(std::string_view text, int radix);

}  // namespace UnsignedNumberText
