/*
 * Searches the folders below a root for matching names and merges the hits with those of the
 * current folder. The walk lists folders level by level and returns whatever it has when a limit
 * is reached. The merge ranks both lists separately and turns them into panel rows, dropping
 * repeated paths.
 */
#include "launchers/FoldersRecursiveSearch.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Workspace.h"
#include "search/QuickSearchMatch.h"

#include <sys/stat.h>

#include <unordered_set>
#include <utility>

const std::set<std::string>& foldersSearchSkipDirNames() {
  static const std::set<std::string> names{"node_modules", ".git",        ".build", "Pods",  "DerivedData",
                                           "Library",      ".Trash",      "build",  ".gradle", "vendor",
                                           "__pycache__",  ".venv",       ".cache", ".svn",  ".hg"};
  return names;
}

namespace {

// A child the walk may enter: a real directory that is neither a package nor a link. One whose
// values cannot be read counts as a file.
bool countsAsFolder(const std::string& path) {
  // lstat describes a link itself and not its target, so a link to a folder is not entered and
  // cannot lead the walk round in a circle.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && !platform::Workspace::isFilePackage(path);
}

}  // namespace

std::vector<FoldersSearchHit> foldersWalkSubtree(const std::string& root, const std::string& query,
                                                 const FoldersWalkLimits& limits) {
  std::vector<FoldersSearchHit> hits;
  // Read by index and never shortened, so index is also the number of folders already taken, which
  // is what dirCap limits.
  std::vector<std::pair<std::string, int>> queue{{root, 0}};
  const auto& skip = foldersSearchSkipDirNames();
  for (std::size_t index = 0; hits.size() < limits.resultCap && index < limits.dirCap && index < queue.size(); ++index) {
    if (platform::Clock::now() > limits.deadline) break;
    // A copy, not a reference: emplace_back below may move the queue's storage while this folder's
    // children are still being handled.
    const auto [folder, depth] = queue[index];
    const auto names = platform::Files::listFolder(folder);
    if (!names) continue;
    const std::string base = folder.ends_with('/') ? folder : folder + "/";
    const int childDepth = depth + 1;
    for (const std::string& name : *names) {
      if (hits.size() >= limits.resultCap) break;
      if (!limits.showHidden && name.starts_with('.')) continue;
      const std::string path = base + name;
      const bool isFolder = countsAsFolder(path);
      // Tested before the folder checks, so a folder that is not entered can still be a hit.
      if (childDepth >= 2 && quickSearchScore(query, name)) hits.push_back({name, path, isFolder, childDepth});
      // With maxDepth 6, a folder at depth 5 is still entered and yields hits at depth 6, while a
      // folder at depth 6 can only be a hit.
      if (!isFolder || childDepth >= limits.maxDepth || skip.contains(name)) continue;
      queue.emplace_back(path, childDepth);
    }
  }
  return hits;
}

std::vector<FoldersPanelRow> foldersRecursiveMergedRows(const std::vector<FoldersSearchHit>& immediate,
                                                        const std::vector<FoldersSearchHit>& deeper, const std::string& query,
                                                        int cap) {
  std::vector<FoldersPanelRow> rows;
  if (cap <= 0) return rows;
  const auto byName = [](const FoldersSearchHit& hit) { return hit.name; };
  std::unordered_set<std::string> taken;
  for (const auto* list : {&immediate, &deeper}) {
    for (const FoldersSearchHit& hit : quickSearchSort(*list, query, byName)) {
      // The set spans both lists, so a path found in each keeps its place among the immediate
      // entries.
      if (!taken.insert(hit.path).second) continue;
      rows.push_back(hit.isFolder ? FoldersPanelRow::folder(hit.name, hit.path) : FoldersPanelRow::file(hit.name, hit.path));
      if (static_cast<int>(rows.size()) == cap) return rows;
    }
  }
  return rows;
}
