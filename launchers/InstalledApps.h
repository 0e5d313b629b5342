#pragma once

#include <optional>
#include <string>
#include <vector>

// One application found in the system's application folders. Its identity (`bundleID`) is
// what app folders store as members: the bundle identifier, or the bundle's full path when it
// has none or cannot be read.
struct InstalledApp {
  std::string name;  // the bundle's file name without ".app"
  std::string url;   // the bundle's local path, as listed
  std::string bundleID;
  std::optional<std::string> category;  // "LSApplicationCategoryType" when it is a string
  friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

namespace InstalledApps {
// The bundles directly inside "/Applications", then "/System/Applications" (hidden entries
// included, no subfolders, extension exactly "app"); the first of each identity kept; sorted
// by name as the user's language orders names, case ignored, stably. Unreadable folders and
// bundles never stop the scan. Nothing is cached.
std::vector<InstalledApp> all();
// The same scan over the given local folders, in order.
std::vector<InstalledApp> scan(const std::vector<std::string>& folders);
}  // namespace InstalledApps
