#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace posix {

// Bytes from the system's secure generator.
std::vector<std::uint8_t> randomBytes(std::size_t count);

}  // namespace posix
