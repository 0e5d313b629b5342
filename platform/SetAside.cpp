#include "platform/SetAside.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

// Far more copies than any store collects; a bound keeps a full folder from looping for ever.
constexpr int kMostCopies = 10000;

std::string numbered(const std::string& name, int n) {
  const std::string base = name + ".unreadable";
  return n == 1 ? base : base + "." + std::to_string(n);
}

bool anythingAt(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A rename that fails with EEXIST instead of replacing the target.
int renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: look first, then rename.
  if (anythingAt(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string SetAside::freeName(const std::string& name, const std::function<bool(const std::string&)>& isTaken) {
  for (int n = 1;; ++n) {
    std::string candidate = numbered(name, n);
    if (!isTaken(candidate)) return candidate;
  }
}

std::expected<std::string, FileError> SetAside::file(const std::string& path) {
  for (int n = 1; n <= kMostCopies; ++n) {
    const std::string candidate = numbered(path, n);
    const int code = renameWithoutReplacing(path, candidate);
    if (code == 0) return candidate;
    if (code != EEXIST) return std::unexpected(FileError::fromErrno(path, code));
  }
  return std::unexpected(FileError::fromErrno(path, EEXIST));
}

}  // namespace platform
