#pragma once

#include <string>

namespace testsupport {

// Writes <path>/Contents/Info.plist (and an empty executable) for a bundle with the given
// identifier, CFBundleVersion and LSApplicationCategoryType; an empty identifier, build or
// category leaves its key out.
void writeBundle(const std::string& path, const std::string& identifier, const std::string& build,
                 const std::string& category = "");

}  // namespace testsupport
