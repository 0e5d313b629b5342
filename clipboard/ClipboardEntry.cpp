#include "clipboard/ClipboardEntry.h"

std::string ClipboardEntry::filesLabel() const {
  if (paths.size() != 1) return std::to_string(paths.size()) + " files";
  std::string_view path = paths.front();
  // A trailing slash (a folder) does not make the last component empty.
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || path.size() == 1) return std::string(path);
  return std::string(path.substr(slash + 1));
}
