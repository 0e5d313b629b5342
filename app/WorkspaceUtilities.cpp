#include "app/WorkspaceUtilities.h"

#include "platform/PercentDecoding.h"
#include "platform/Workspace.h"

namespace WorkspaceUtilities {
namespace {

// The path inside a file URL (percent escapes undone), a plain path as it is, or the path
// part of another URL.
std::string pathOf(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto slash = url.find('/', scheme + 3);
  std::string path = slash == std::string::npos ? "" : url.substr(slash);
  if (const auto cut = path.find_first_of("?#"); cut != std::string::npos) path.resize(cut);
  return platform::percentDecoded(path);
}

std::string pathExtension(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

bool isFileURL(const std::string& url) { return url.rfind("file://", 0) == 0; }

}  // namespace

void openAppOrURL(const std::string& url) {
  const std::string path = pathOf(url);
  if (pathExtension(path) == "app") {
    const std::string bundle = isFileURL(url) || url.rfind('/', 0) == 0 ? path : url;
    platform::Workspace::openApplication(bundle, platform::OpenConfiguration{}, [](auto, auto) {});
    return;
  }
  (void)platform::Workspace::open(url);
}

}  // namespace WorkspaceUtilities
