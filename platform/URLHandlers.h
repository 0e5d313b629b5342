#pragma once

#include <optional>
#include <string>

namespace platform::URLHandlers {

// Where the application that opens this URL by default is installed; none when no
// application takes its scheme.
std::optional<std::string> defaultApplicationPath(const std::string& url);
// The name the file manager shows for the item at `path`: its last path component.
std::string displayName(const std::string& path);

}  // namespace platform::URLHandlers
