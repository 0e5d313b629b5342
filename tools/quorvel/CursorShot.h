#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace quorvel {

// Writes a PNG of a display with the cursor that shows at the pointer drawn where the pointer
// is (when it is on that display), so a picture shows what the views under it ask for.
std::expected<void, std::string> writeShotWithCursor(std::size_t displayIndex, const std::string& path);

}  // namespace quorvel
