#pragma once

#include "launchers/FoldersSortOrder.h"

#include <string>
#include <vector>

// One entry of a folder as the launchers list it: its name and its path.
struct FoldersListedEntry {
  std::string name;
  std::string path;
};

// The sub-folders (`wantDirectories`), or the other entries, of `folder` from the disk, sorted
// by `order`. Packages count as files; an entry whose values cannot be read lists as an empty
// file from the distant past; names starting with "." only with `showHidden`. Empty when the
// folder cannot be read.
std::vector<FoldersListedEntry> foldersDirectoryEntries(const std::string& folder, bool wantDirectories, bool showHidden,
                                                        FoldersSortOrder order);
