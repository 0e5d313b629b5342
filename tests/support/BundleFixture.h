#pragma once

#include <string>

namespace testsupport {

// Writes <path>/Contents/Info.plist (and an empty executable) for a bundle with the given
// identifier and CFBundleVersion; an empty build leaves the key out.
void writeBundle(const std::string& path, const std::string& identifier, const std::string& build);

}  // namespace testsupport
