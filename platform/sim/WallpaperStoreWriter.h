#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct Display;

// Writes the system's wallpaper store as the simulated displays show their wallpapers, and
// the Spaces preferences that name one live Space per display, so that code reading the
// store finds what the renderer draws.
namespace WallpaperStoreWriter {

// <home>/Library/Application Support/com.apple.wallpaper/Store/Index.plist
[[nodiscard]] std::string storePath(const std::string& home);

// One "individual" entry per display under "Displays" and the first display's under
// "SystemDefault". A blend is stored as a "FillScreen" PNG of itself at the display's pixel
// size, written once under the home. The store is replaced atomically, and left alone when
// its bytes would not change.
[[nodiscard]] std::expected<void, std::string> write(const std::vector<Display>& displays, const std::string& home);

// A file: URL for an absolute path, with every byte outside the unreserved set and "/"
// percent-encoded.
[[nodiscard]] std::string fileURL(std::string_view absolutePath);

}  // namespace WallpaperStoreWriter
}  // namespace sim
