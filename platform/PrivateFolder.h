#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class SystemLog;

// Why a folder is not ours to keep the user's things in.
enum class FolderRefusal { missing, notFolder, link, anotherUsers, writableByOthers, notMade };

// The one check for the folders that hold the user's things (the data folder, the diagnostics
// folder and the folders kept below them): a real folder, not a symbolic link, owned by this
// user and writable by no one else. Nothing is read from, written to or deleted in a folder
// that fails it: a link could lead anywhere, and whoever may write into a folder may replace
// or remove what is in it.
namespace PrivateFolder {
enum class Creation { never, ifMissing };

// Checks the folder at `path` without following a link at its end; with `ifMissing`, a missing
// folder (and its missing parents) is made 0700 first. One that passes but is readable by
// others is narrowed to 0700.
[[nodiscard]] std::expected<void, FolderRefusal> prepare(const std::string& path, Creation creation);

// `prepare`, and the first refusal of each folder in a run (a missing folder aside) is said in
// the system log: "<role> folder <path> is <why>; <consequence>".
[[nodiscard]] std::expected<void, FolderRefusal> usable(const std::string& path, Creation creation,
                                                        const SystemLog& log, std::string_view role,
                                                        std::string_view consequence);

// The data folder, for the stores kept in it: while it is refused they read nothing from it,
// write nothing to it and keep their data in memory.
[[nodiscard]] std::expected<void, FolderRefusal> dataFolderUsable(Creation creation);

// "a symbolic link", "another user's", …
std::string describe(FolderRefusal refusal);

// Removes the entries of `folder` that `chosen` picks by name, and of those only the files that
// are plainly ours: regular files owned by this user with no second name (a hard link). Links,
// folders and anything else stay. The folder must pass the check; it is opened without following
// a link, and every entry is looked at and removed through it. Answers how many were removed.
[[nodiscard]] std::expected<int, FolderRefusal> removeOwnFiles(const std::string& folder,
                                                               const std::function<bool(std::string_view)>& chosen);

// Tests: each folder's refusal is said again.
void forgetSaidForTesting();
}  // namespace PrivateFolder

}  // namespace platform
