/*
 * Builds a minimal application bundle on disk: folders first, since both later writes go inside
 * them, then the property list, then the executable. A failed step is a fatal test failure that
 * ends this helper but not the test that called it.
 */
#include "tests/support/BundleFixture.h"

#include "platform/Files.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace testsupport {

void writeBundle(const std::string& path, const std::string& identifier, const std::string& build,
                 const std::string& category) {
  namespace Files = platform::Files;
  ASSERT_TRUE(Files::createFolders(platform::Paths::join(path, "Contents/MacOS"), 0755).has_value());
  std::string plist =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "<key>CFBundleExecutable</key><string>quorvel</string>\n";
  if (!identifier.empty()) plist += "<key>CFBundleIdentifier</key><string>" + identifier + "</string>\n";
  if (!category.empty()) plist += "<key>LSApplicationCategoryType</key><string>" + category + "</string>\n";
  if (!build.empty()) plist += "<key>CFBundleVersion</key><string>" + build + "</string>\n";
  plist += "</dict>\n</plist>\n";
  ASSERT_TRUE(Files::writeAtomically(platform::Paths::join(path, "Contents/Info.plist"), plist, 0644).has_value());
  // The file name must match CFBundleExecutable above, and the mode gives the empty file its
  // execute bits.
  ASSERT_TRUE(Files::writeAtomically(platform::Paths::join(path, "Contents/MacOS/quorvel"), "", 0755).has_value());
}

}  // namespace testsupport
