// The Folders feature on the delegate: the favourite and recent folders.

#include "app/launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "launchers/FolderQuickAccess.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

constexpr int kRecentsCap = 8;

// The path without "." and ".." steps, doubled or final slashes, as a standardised file URL has it.
std::string standardizedPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return path;
  std::vector<std::string> parts;
  std::size_t at = 1;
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
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

void storeStrings(const std::string& key, const std::vector<std::string>& values) {
  platform::ValueArray array(values.begin(), values.end());
  AppSettings::shared().store().set(key, std::move(array));
}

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
    entries.recents = resolved(FolderQuickAccess::recentsForDisplay(settings.foldersRecents(), favorites, kRecentsCap), home);
  }
  return entries;
}

void AppDelegate::toggleFavorite(const std::string& url) {
  const auto favorites = AppSettings::shared().foldersFavorites();
  storeStrings("settings.foldersFavorites", FolderQuickAccess::toggleFavorite(standardizedPath(url), favorites));
}

void AppDelegate::recordFolderRecent(const std::string& url) {
  const AppSettings& settings = AppSettings::shared();
  if (!settings.flag("settings.foldersTrackRecents", true)) return;
  storeStrings("settings.foldersRecents",
               FolderQuickAccess::recordRecent(standardizedPath(url), settings.foldersRecents(), kRecentsCap));
}
