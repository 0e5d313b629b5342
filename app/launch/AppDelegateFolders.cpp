// The Folders feature on the delegate: the favourite and recent folders.

#include "app/launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "launchers/FolderQuickAccess.h"
#include "launchers/FolderSort.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Time.h"
#include "platform/Workspace.h"

#include <sys/stat.h>

namespace {

// Passed both when a recent folder is recorded and when the recents are shown, so the two sides
// agree on the length.
constexpr int kRecentsCap = 8;

// The path without "." and ".." steps, doubled or final slashes, as a standardised file URL has it.
std::string standardizedPath(const std::string& path) {
  // A relative or empty path comes back as it is, since there is no root to resolve its steps
  // against.
  if (path.empty() || path.front() != '/') return path;
  std::vector<std::string> parts;
  std::size_t at = 1;
  // The bound includes size(), where substr still gives an empty part. "/a//b/../c/" pushes a,
  // skips the empty part, pushes b, drops it at "..", pushes c and ends as "/a/c".
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      // A ".." at the root has nothing to drop and is ignored, so "/.." becomes "/".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

void storeStrings(const std::string& key, const std::vector<std::string>& values) {
  platform::ValueArray array(values.begin(), values.end());
  AppSettings::shared().store().set(key, std::move(array));
}

// Drops paths that are not folders at this moment, keeping the order of the rest. The stored list
// is not touched, so a folder that comes back is shown again.
std::vector<AppDelegate::QuickAccessFolder> resolved(const std::vector<std::string>& paths, const std::string& home) {
  std::vector<AppDelegate::QuickAccessFolder> out;
  for (const auto& path : paths) {
    if (platform::Files::isFolder(path)) out.push_back({FolderQuickAccess::displayName(path, home), path});
  }
  return out;
}

}  // namespace

AppDelegate::QuickAccessEntries AppDelegate::quickAccessEntries() const {
  const AppSettings& settings = AppSettings::shared();
  const std::string home = platform::Paths::home();
  const auto favorites = settings.foldersFavorites();
  QuickAccessEntries entries;
  entries.favorites = resolved(favorites, home);
  if (settings.flag("settings.foldersTrackRecents", true)) {
    // Missing folders are dropped after the cap is applied, so the list can be shorter than the
    // cap. With tracking off the recents stay empty here, though the stored ones remain.
    entries.recents = resolved(FolderQuickAccess::recentsForDisplay(settings.foldersRecents(), favorites, kRecentsCap), home);
  }
  return entries;
}

void AppDelegate::toggleFavorite(const std::string& url) {
  const auto favorites = AppSettings::shared().foldersFavorites();
  // Standardised first, so "/a/b/" and "/a/b" toggle the same favourite.
  storeStrings("settings.foldersFavorites", FolderQuickAccess::toggleFavorite(standardizedPath(url), favorites));
}

void AppDelegate::recordFolderRecent(const std::string& url) {
  const AppSettings& settings = AppSettings::shared();
  if (!settings.flag("settings.foldersTrackRecents", true)) return;
  storeStrings("settings.foldersRecents",
               FolderQuickAccess::recordRecent(standardizedPath(url), settings.foldersRecents(), kRecentsCap));
}

std::vector<AppDelegate::NamedURL> AppDelegate::directoryEntries(const std::string& folder, bool wantDirectories) const {
  const AppSettings& settings = AppSettings::shared();
  auto names = platform::Files::listFolder(folder);
  // A folder that cannot be listed gives the same empty result as one with no entries.
  if (!names) return {};
  const bool showHidden = settings.flag("settings.foldersShowHidden", false);
  // Keeps the root from giving "//name".
  const std::string base = folder.ends_with('/') ? folder : folder + "/";
  std::vector<FolderSortItem<NamedURL>> items;
  for (const auto& name : *names) {
    if (!showHidden && name.starts_with('.')) continue;
    const std::string path = base + name;
    struct stat info {};
    // An entry whose values cannot be read lists as an empty file from the distant past.
    const bool readable = ::lstat(path.c_str(), &info) == 0;
    // lstat does not follow links, so a link to a folder counts as a file here, with the link's
    // own time and size. A file package is a directory on disk but is listed among the files too.
    const bool isFolder = readable && S_ISDIR(info.st_mode) && !platform::Workspace::isFilePackage(path);
    // Each visible entry belongs to one of the two kinds, so asking once with true and once with
    // false covers them all without overlap.
    if (isFolder != wantDirectories) continue;
    FolderSortItem<NamedURL> item{name, platform::kDistantPast, 0, {name, path}};
    if (readable) {
      item.modified = platform::dateFromUnixTime(static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9);
      // A package keeps size 0, because the size of its directory entry says nothing about its
      // contents.
      if (!S_ISDIR(info.st_mode)) item.size = static_cast<std::int64_t>(info.st_size);
    }
    items.push_back(std::move(item));
  }
  return folderSorted(std::move(items), settings.foldersSortOrder());
}
