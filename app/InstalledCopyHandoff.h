#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Whether this copy should open the copy installed under /Applications and quit.
namespace InstalledCopyHandoff {

inline constexpr const char* kInstalledPath = "/Applications/Quorvel.app";

// Paths are given with symbolic links resolved. Every check must hold, in this order:
// different paths; a translocated copy knows its original location and it is not the
// installed one; the same non-empty bundle identifier; both builds decimal integers; the
// installed build is at least the running one.
bool shouldHandOff(const std::string& runningPath, const std::string& installedPath,
                   const std::optional<std::string>& runningBundleID, const std::optional<std::string>& installedBundleID,
                   const std::optional<std::string>& runningBuild, const std::optional<std::string>& installedBuild,
                   const std::optional<std::string>& runningOriginalPath);

// An optional "+" or "-", then only the digits 0-9, within the signed 64-bit range.
std::optional<std::int64_t> parseBuildNumber(std::string_view text);

bool isTranslocatedPath(std::string_view path);

}  // namespace InstalledCopyHandoff
