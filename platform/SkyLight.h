#pragma once

#include <cstdint>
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

}  // namespace SkyLight
}  // namespace platform
