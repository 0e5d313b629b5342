#include "launchers/FullDiskAccess.h"

#include "platform/Paths.h"
#include "platform/SystemLocations.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace FullDiskAccess {
namespace {

// The protected files, home first; built afresh so a changed home is followed.
std::vector<std::string> probePaths() {
  const std::string home = platform::Paths::home();
  return {
      home + "/Library/Application Support/com.apple.TCC/TCC.db",
      platform::SystemLocations::path("/Library/Application Support/com.apple.TCC/TCC.db"),
      home + "/Library/Safari/CloudTabs.db",
      home + "/Library/Safari/Bookmarks.plist",
  };
}

}  // namespace

const std::string& settingsPaneURL() {
  static const std::string url = kSettingsPaneURL;
  return url;
}

bool isGranted() {
  for (const auto& path : probePaths()) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) continue;
    (void)::close(fd);  // a failed close changes nothing about the answer
    return true;
  }
  return false;
}

}  // namespace FullDiskAccess
