#pragma once

#include <optional>
#include <string>

// The second line of a search hit: where it lies below the folder searched ("a/b"; empty for
// an entry of that folder itself or a path outside it).
std::string foldersSearchRelativeDir(const std::string& path, const std::string& root);
// Where a hit of the home-folder search lies: "~", "~/Documents/Reports", or the full parent
// path outside the home folder; none directly in "/".
std::optional<std::string> foldersGlobalSubtitle(const std::string& path, const std::string& home);
