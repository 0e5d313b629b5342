/*
 * Reads one folder from the disk, keeps either its sub-folders or its other entries, and sorts
 * them. A full listing takes two calls, one per value of `wantDirectories`.
 */
#include "launchers/FoldersListing.h"

#include "launchers/FolderSort.h"
#include "platform/Files.h"
#include "platform/Time.h"
#include "platform/Workspace.h"

#include <sys/stat.h>

std::vector<FoldersListedEntry> foldersDirectoryEntries(const std::string& folder, bool wantDirectories, bool showHidden,
                                                        FoldersSortOrder order) {
  auto names = platform::Files::listFolder(folder);
  if (!names) return {};
  const std::string base = folder.ends_with('/') ? folder : folder + "/";
  std::vector<FolderSortItem<FoldersListedEntry>> items;
  for (const auto& name : *names) {
    if (!showHidden && name.starts_with('.')) continue;
    const std::string path = base + name;
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder lists among the files, with the
    // link's own date and size.
    const bool readable = ::lstat(path.c_str(), &info) == 0;
    const bool isFolder = readable && S_ISDIR(info.st_mode) && !platform::Workspace::isFilePackage(path);
    if (isFolder != wantDirectories) continue;
    FolderSortItem<FoldersListedEntry> item{name, platform::kDistantPast, 0, {name, path}};
    if (readable) {
      item.modified = platform::dateFromUnixTime(static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9);
      // Packages are directories on disk, so they keep size 0 and sort last by size, together with
      // empty files.
      if (!S_ISDIR(info.st_mode)) item.size = static_cast<std::int64_t>(info.st_size);
    }
    items.push_back(std::move(item));
  }
  return folderSorted(std::move(items), order);
}
