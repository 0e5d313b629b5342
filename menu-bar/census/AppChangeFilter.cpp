#include "menu-bar/census/AppChangeFilter.h"

namespace AppChangeFilter {

std::string normalized(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool canChangeBarItems(const std::optional<std::string>& bundlePath, const std::optional<std::string>& executablePath) {
  if (!bundlePath) return true;
  const std::string bundle = normalized(*bundlePath);
  if (bundle.empty() || !executablePath) return true;
  const std::string executable = normalized(*executablePath);
  if (executable.empty()) return true;
  return executable.starts_with(bundle + "/");
}

}  // namespace AppChangeFilter
