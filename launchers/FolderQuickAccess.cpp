#include "launchers/FolderQuickAccess.h"

#include "app/TextTrim.h"

#include <algorithm>
#include <set>

namespace FolderQuickAccess {

namespace {

bool containsNormalized(const std::vector<std::string>& list, const std::string& normalizedPath) {
  return std::ranges::any_of(list, [&](const std::string& entry) { return normalized(entry) == normalizedPath; });
}

void cap(std::vector<std::string>& list, int limit) {
  if (limit > 0 && list.size() > static_cast<std::size_t>(limit)) list.resize(static_cast<std::size_t>(limit));
}

}  // namespace

std::string normalized(const std::string& path) {
  std::string out = TextTrim::whitespaceAndNewlines(path);
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string displayName(const std::string& path, const std::string& homePath) {
  const std::string normal = normalized(path);
  if (normal == normalized(homePath)) return "Home";
  if (normal == "/") return "/";
  // The last component as a path has it: final slashes do not make an empty one.
  const auto end = normal.find_last_not_of('/');
  const std::string trimmed = end == std::string::npos ? std::string() : normal.substr(0, end + 1);
  const auto slash = trimmed.find_last_of('/');
  const std::string last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  return last.empty() ? normal : last;
}

std::vector<std::string> recentsForDisplay(const std::vector<std::string>& recents,
                                           const std::vector<std::string>& favorites, int limit) {
  std::set<std::string> favoriteSet;
  for (const auto& favorite : favorites) favoriteSet.insert(normalized(favorite));
  std::vector<std::string> out;
  for (const auto& recent : recents) {
    std::string normal = normalized(recent);
    if (normal.empty() || favoriteSet.contains(normal)) continue;
    out.push_back(std::move(normal));
  }
  cap(out, limit);
  return out;
}

std::vector<std::string> toggleFavorite(const std::string& path, const std::vector<std::string>& favorites) {
  const std::string normal = normalized(path);
  if (!containsNormalized(favorites, normal)) {
    auto out = favorites;
    out.push_back(normal);
    return out;
  }
  std::vector<std::string> out;
  for (const auto& favorite : favorites) {
    if (normalized(favorite) != normal) out.push_back(favorite);
  }
  return out;
}

std::vector<std::string> recordRecent(const std::string& path, const std::vector<std::string>& recents, int limit) {
  const std::string normal = normalized(path);
  std::vector<std::string> out;
  if (normal.empty()) {
    out = recents;
  } else {
    out.push_back(normal);
    for (const auto& recent : recents) {
      std::string entry = normalized(recent);
      if (!entry.empty() && entry != normal) out.push_back(std::move(entry));
    }
  }
  cap(out, limit);
  return out;
}

bool isFavorite(const std::string& path, const std::vector<std::string>& favorites) {
  return containsNormalized(favorites, normalized(path));
}

std::vector<std::string> addFavorite(const std::string& path, const std::vector<std::string>& favorites) {
  const std::string normal = normalized(path);
  auto out = favorites;
  if (!normal.empty() && !containsNormalized(favorites, normal)) out.push_back(normal);
  return out;
}

std::vector<std::string> moveFavorite(const std::vector<std::string>& favorites, std::ptrdiff_t from, std::ptrdiff_t to) {
  const auto count = static_cast<std::ptrdiff_t>(favorites.size());
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return favorites;
  auto out = favorites;
  std::string moved = std::move(out[static_cast<std::size_t>(from)]);
  out.erase(out.begin() + from);
  out.insert(out.begin() + to, std::move(moved));
  return out;
}

}  // namespace FolderQuickAccess
