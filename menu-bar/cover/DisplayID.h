#pragma once

#include <cstdint>

// The records the cover's families share are in namespace `cover`; the cover names them as its own.
namespace cover {

// A display's number, as the window server gives it.
using DisplayID = std::uint32_t;

}  // namespace cover
