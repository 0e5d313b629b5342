#pragma once

namespace platform {

// The system's control sizes, shared by every control that comes in several.
enum class ControlSize { regular, small, mini };

}  // namespace platform
