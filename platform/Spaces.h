#pragma once

namespace platform::Spaces {

// Posted on the in-process notification centre, on the main queue, after the user switched
// to another Space.
inline constexpr const char* kActiveSpaceDidChangeNotification = "NSWorkspaceActiveSpaceDidChangeNotification";

}  // namespace platform::Spaces
