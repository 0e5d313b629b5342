/*
 * Takes paths apart and puts them together purely as text. components does the splitting,
 * standardized joins its parts again, and parent and lastComponent cut the standardised result at
 * its last slash.
 */
#include "launchers/FoldersPath.h"

namespace FoldersPath {

// "/a/./b//../c" gives a and c: the "." and the empty part are skipped, and ".." takes b away
// again. A ".." with nothing before it is dropped, so "/../a" gives just a.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = path.starts_with('/') ? 1 : 0;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  return parts;
}

std::string standardized(const std::string& path) {
  // Rejoining puts a slash before each part, which would turn a relative path into an absolute
  // one, so such a path is returned untouched.
  if (path.empty() || path.front() != '/') return path;
  std::string out;
  for (const auto& part : components(path)) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string parent(const std::string& path) {
  const std::string whole = standardized(path);
  const std::size_t slash = whole.find_last_of('/');
  if (slash == std::string::npos) return whole;
  return slash == 0 ? "/" : whole.substr(0, slash);
}

std::string lastComponent(const std::string& path) {
  const std::string whole = standardized(path);
  if (whole == "/") return whole;
  const std::size_t slash = whole.find_last_of('/');
  return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

}  // namespace FoldersPath
