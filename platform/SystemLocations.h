#pragma once

#include <string>

namespace platform {

// Where the system's own folders ("/Applications", "/System/Applications",
// "/System/Library/CoreServices", …) are on this machine. Code that reads one of them asks
// here first and works with the answer from then on.
namespace SystemLocations {
// The local path of an absolute system path; other text comes back unchanged.
std::string path(const std::string& systemPath);
}  // namespace SystemLocations

}  // namespace platform
