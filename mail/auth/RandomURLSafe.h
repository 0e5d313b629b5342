#pragma once

#include <cstddef>
#include <string>

namespace mail {

// The base64url text of `byteCount` bytes from the system's secure generator: ceil(4n/3)
// characters. The generator never hands back weak bytes (it stops the process instead).
std::string randomURLSafe(std::size_t byteCount);

}  // namespace mail
