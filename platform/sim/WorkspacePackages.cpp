/*
 * Calls a path a file package when its extension is one of a fixed list, compared with case, and a
 * folder exists there.
 */
#include "platform/Files.h"
#include "platform/Workspace.h"

#include <array>
#include <string_view>

namespace platform::Workspace {

bool isFilePackage(const std::string& path) {
  static constexpr std::array<std::string_view, 6> kPackageExtensions{"app", "bundle", "framework", "plugin", "appex", "rtfd"};
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // In "/a.app/file" the last dot precedes the last slash, so it belongs to a parent folder.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return false;
  const std::string_view extension = std::string_view(path).substr(dot + 1);
  for (const auto known : kPackageExtensions) {
    if (extension == known) return Files::isFolder(path);
  }
  return false;
}

}  // namespace platform::Workspace
