/*
 * Builds the second line of search hits by comparing paths as text.
 */
#include "launchers/FoldersSubtitles.h"

#include "launchers/FoldersPath.h"

#include <algorithm>

std::string foldersSearchRelativeDir(const std::string& path, const std::string& root) {
  const auto inPath = FoldersPath::components(path);
  const auto inRoot = FoldersPath::components(root);
  // Whole components are compared, so "/a/bc/f" does not count as lying below "/a/b".
  if (inRoot.size() >= inPath.size() || !std::equal(inRoot.begin(), inRoot.end(), inPath.begin())) return {};
  std::string out;
  // The bound leaves out the entry's own name: "/w/a/b/f" below "/w" gives "a/b", and "/w/f" gives
  // an empty string.
  for (std::size_t i = inRoot.size(); i + 1 < inPath.size(); ++i) out += (out.empty() ? "" : "/") + inPath[i];
  return out;
}

std::optional<std::string> foldersGlobalSubtitle(const std::string& path, const std::string& home) {
  const std::string parent = FoldersPath::parent(path);
  if (parent == "/") return std::nullopt;
  const std::string homePath = FoldersPath::standardized(home);
  if (parent == homePath) return "~";
  // The added slash keeps a sibling such as "/u/me2" from matching the home folder "/u/me".
  if (parent.starts_with(homePath + "/")) return "~/" + parent.substr(homePath.size() + 1);
  return parent;
}
