#pragma once

#include "launchers/FoldersPanelRows.h"
#include "platform/Time.h"

#include <set>
#include <string>
#include <vector>

// One match of a Folders panel search: an entry of the current folder (depth 1), a deeper
// entry found by the subtree walk (2 and more), or a home-folder search result (always 2).
struct FoldersSearchHit {
  std::string name;
  std::string path;
  bool isFolder = false;
  int depth = 1;
  bool operator==(const FoldersSearchHit&) const = default;
};

// Folders the walk never enters (compared with the last path component, case-sensitively).
// Such a folder can still be a hit itself.
const std::set<std::string>& foldersSearchSkipDirNames();

struct FoldersWalkLimits {
  bool showHidden = false;
  int maxDepth = 6;
  std::size_t resultCap = 40;
  std::size_t dirCap = 20000;
  platform::Date deadline;  // tested before each folder is listed
};

// Breadth-first walk below `root` for names that `query` scores against. Children of the root
// are not hits (the current listing has them). Packages and symbolic links are file hits and
// are never entered; dot-folders are entered only with hidden files shown; folders that cannot
// be listed are skipped. Reads the file system only; any thread.
std::vector<FoldersSearchHit> foldersWalkSubtree(const std::string& root, const std::string& query,
                                                 const FoldersWalkLimits& limits);

// The rows of a search: each list ranked by itself, the immediate entries first, the first
// occurrence of a path kept, at most `cap` rows.
std::vector<FoldersPanelRow> foldersRecursiveMergedRows(const std::vector<FoldersSearchHit>& immediate,
                                                        const std::vector<FoldersSearchHit>& deeper, const std::string& query,
                                                        int cap);
