#pragma once

#include <optional>
#include <string>

namespace platform {

// Where the system keeps an application that it runs from a randomised read-only copy.
namespace Translocation {
// The original location of a translocated bundle, or nothing when it cannot be had.
std::optional<std::string> originalPath(const std::string& translocatedPath);
}  // namespace Translocation

// Keeping the program out of the recent-applications lists.
namespace RecentApplications {
struct OptOutResult {
  bool available = true;  // the system's calls could be found and the app has a serial number
  int status = 0;         // non-zero: refused
};
OptOutResult setDoNotAddToRecents();
}  // namespace RecentApplications

// Mounted volumes.
namespace Volumes {
// Whether the volume that holds `path` is mounted read-only; none when that cannot be read.
std::optional<bool> isReadOnly(const std::string& path);
// Makes paths under `mountPoint` answer as a volume mounted read-only or writable.
void mountForTesting(const std::string& mountPoint, bool readOnly);
void resetForTesting();
}  // namespace Volumes

}  // namespace platform
