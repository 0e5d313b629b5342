/*
 * One-shot SHA-256 of a whole byte view, as raw bytes or hex text.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace posix {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

}  // namespace posix
