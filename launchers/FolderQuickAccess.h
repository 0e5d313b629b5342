#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The rules of the favourite and recent folder lists, over plain path strings. Paths are
// compared in a normalised form: trimmed, and without one final "/" unless that is all there is.
namespace FolderQuickAccess {

std::string normalized(const std::string& path);
// "Home" for the home folder, "/" for the root, else the last path component.
std::string displayName(const std::string& path, const std::string& homePath);
// The recents to show, normalised, without the favourites; `cap` <= 0 means no cap.
std::vector<std::string> recentsForDisplay(const std::vector<std::string>& recents,
                                           const std::vector<std::string>& favorites, int cap);
std::vector<std::string> toggleFavorite(const std::string& path, const std::vector<std::string>& favorites);
std::vector<std::string> recordRecent(const std::string& path, const std::vector<std::string>& recents, int cap);
bool isFavorite(const std::string& path, const std::vector<std::string>& favorites);
std::vector<std::string> addFavorite(const std::string& path, const std::vector<std::string>& favorites);
// `to` counts in the list after the entry is taken out.
std::vector<std::string> moveFavorite(const std::vector<std::string>& favorites, std::ptrdiff_t from, std::ptrdiff_t to);

}  // namespace FolderQuickAccess
