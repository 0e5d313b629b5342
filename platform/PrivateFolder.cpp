#include "platform/PrivateFolder.h"

#include "platform/FileDescriptor.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Group or others may add, replace or remove entries.
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

std::expected<void, FolderRefusal> judge(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return std::unexpected(FolderRefusal::link);
  if (!S_ISDIR(info.st_mode)) return std::unexpected(FolderRefusal::notFolder);
  if (info.st_uid != ::geteuid()) return std::unexpected(FolderRefusal::anotherUsers);
  if ((info.st_mode & kWritableByOthers) != 0) return std::unexpected(FolderRefusal::writableByOthers);
  return {};
}

// A trailing slash would make the kernel follow a link at the end.
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Opens the folder itself, never what a link at its end points to, and checks what was opened,
// so nothing can be swapped in between. Ours and readable by others is narrowed to 0700. The
// caller owns the descriptor answered.
std::expected<int, FolderRefusal> openChecked(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    const int openError = errno;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      return std::unexpected(errno == ENOENT ? FolderRefusal::missing : FolderRefusal::notMade);
    }
    if (auto judged = judge(info); !judged) return std::unexpected(judged.error());
    return std::unexpected(openError == ENOENT ? FolderRefusal::missing : FolderRefusal::notMade);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(FolderRefusal::notMade);
  if (auto judged = judge(info); !judged) return std::unexpected(judged.error());
  if ((info.st_mode & 07777) != Files::kPrivateFolder) (void)::fchmod(fd.get(), Files::kPrivateFolder);
  return fd.release();
}

struct Said {
  std::mutex mutex;
  std::set<std::string> folders;
};

Said& said() {
  static Said* shared = new Said();
  return *shared;
}

bool firstTimeSaid(const std::string& path) {
  Said& s = said();
  std::lock_guard lock(s.mutex);
  return s.folders.insert(path).second;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::string PrivateFolder::describe(FolderRefusal refusal) {
  switch (refusal) {
    case FolderRefusal::missing: return "missing";
    case FolderRefusal::notFolder: return "not a folder";
    case FolderRefusal::link: return "a symbolic link";
    case FolderRefusal::anotherUsers: return "another user's";
    case FolderRefusal::writableByOthers: return "writable by others";
    case FolderRefusal::notMade: return "out of reach (it could not be made or opened)";
  }
  return "refused";
}

std::expected<void, FolderRefusal> PrivateFolder::prepare(const std::string& given, Creation creation) {
  const std::string path = withoutTrailingSlashes(given);
  if (creation == Creation::ifMissing) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT && !Files::createFolders(path, Files::kPrivateFolder)) {
      return std::unexpected(FolderRefusal::notMade);
    }
  }
  const auto opened = openChecked(path);
  if (!opened) return std::unexpected(opened.error());
  ::close(*opened);
  return {};
}

std::expected<void, FolderRefusal> PrivateFolder::usable(const std::string& path, Creation creation,
                                                         const SystemLog& log, std::string_view role,
                                                         std::string_view consequence) {
  auto prepared = prepare(path, creation);
  if (prepared || prepared.error() == FolderRefusal::missing) return prepared;
  if (firstTimeSaid(path)) {
    log.error(std::string(role) + " folder " + path + " is " + describe(prepared.error()) + "; " + std::string(consequence));
  }
  return prepared;
}

std::expected<void, FolderRefusal> PrivateFolder::dataFolderUsable(Creation creation) {
  static const SystemLog* log = new SystemLog(kLogSubsystem, "storage");
  return usable(Paths::dataFolder(), creation, *log, "data", "what is kept there stays in memory");
}

std::expected<int, FolderRefusal> PrivateFolder::removeOwnFiles(const std::string& folder,
                                                                const std::function<bool(std::string_view)>& chosen) {
  const auto opened = openChecked(withoutTrailingSlashes(folder));
  if (!opened) return std::unexpected(opened.error());
  FileDescriptor fd(*opened);
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd.get()));
  if (!dir) return std::unexpected(FolderRefusal::notMade);
  (void)fd.release();  // the listing owns it now
  const int at = ::dirfd(dir.get());
  int removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !chosen(name)) continue;
    struct stat info {};
    if (::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool plainlyOurs = S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
    if (plainlyOurs && ::unlinkat(at, entry->d_name, 0) == 0) ++removed;
  }
  return removed;
}

void PrivateFolder::forgetSaidForTesting() {
  Said& s = said();
  std::lock_guard lock(s.mutex);
  s.folders.clear();
}

}  // namespace platform
