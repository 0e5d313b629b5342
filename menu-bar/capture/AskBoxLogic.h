#pragma once

#include "platform/WindowServer.h"

#include <cstddef>
#include <optional>
#include <vector>

// Where the system's permission ask box stands in a window list (front to back).
namespace AskBoxLogic {

inline constexpr const char* kOwner = "universalAccessAuthWarn";

// The frontmost entry owned by the ask box.
std::optional<std::size_t> boxIndex(const std::vector<platform::WindowInfo>& windows);
// A normal-layer window stands in front of a normal-layer box, overlapping it or not.
bool covered(const std::vector<platform::WindowInfo>& windows);
// No window of the box's own layer in front of it overlaps it.
bool inFront(const std::vector<platform::WindowInfo>& windows);

}  // namespace AskBoxLogic
