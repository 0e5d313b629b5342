#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The window server's private interface, looked up at run time as the system's private
// framework would be. Either call may be missing on a given system.
namespace SkyLight {

struct Calls {
  // The caller's connection to the window server.
  std::function<std::int32_t()> mainConnectionID;
  // The UUID (text form) of the display whose menu bar is active; none when it gives nothing.
  std::function<std::optional<std::string>(std::int32_t connection)> copyActiveMenuBarDisplayIdentifier;
};

// Opens the library and finds both calls; none when the library or a call is missing.
std::optional<Calls> load();

// The calls a click replay needs to keep the cursor out of sight while it works.
struct CursorCalls {
  std::function<std::int32_t()> mainConnectionID;
  // Sets a property of a connection as seen from another; 0 when accepted.
  std::function<std::int32_t(std::int32_t connection, std::int32_t target, const std::string& key, bool value)>
      setConnectionProperty;
  // True while the cursor is visible.
  std::function<bool()> cursorIsVisible;
};
enum class LoadFailure { libraryMissing, symbolMissing };
std::expected<CursorCalls, LoadFailure> loadCursorCalls();

}  // namespace SkyLight
}  // namespace platform
