#include "platform/Files.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

FileError FileError::fromErrno(const std::string& what, int code) {
  return FileError{code, what + ": " + std::strerror(code)};
}

std::expected<std::string, FileError> Files::read(const std::string& path, std::size_t maxBytes) {
  // Non-blocking open: a FIFO must not stall us waiting for a writer.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::unexpected(FileError::fromErrno(path, errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(FileError::fromErrno(path, errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(FileError::fromErrno(path, EISDIR));
  if (!S_ISREG(info.st_mode)) return std::unexpected(FileError::fromErrno(path, EINVAL));
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) return std::unexpected(FileError::fromErrno(path, EFBIG));
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(FileError::fromErrno(path, errno));
    }
    if (got == 0) break;
    // The size can grow while we read (and /proc files report none): hold the cap here too.
    if (out.size() + static_cast<std::size_t>(got) > maxBytes) return std::unexpected(FileError::fromErrno(path, EFBIG));
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

std::expected<FileDescriptor, FileError> Files::openOwnFile(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  if (fd.get() < 0) return std::unexpected(FileError::fromErrno(path, errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(FileError::fromErrno(path, errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(FileError::fromErrno(path, EINVAL));
  if (info.st_uid != ::geteuid()) return std::unexpected(FileError::fromErrno(path, EPERM));
  if (info.st_nlink != 1) return std::unexpected(FileError::fromErrno(path, EMLINK));
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::optional<long long> Files::sizeOf(const FileDescriptor& file) {
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return std::nullopt;
  return static_cast<long long>(info.st_size);
}

std::expected<std::size_t, FileError> Files::readSome(const FileDescriptor& file, char* into, std::size_t most) {
  for (;;) {
    const ssize_t got = ::read(file.get(), into, most);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(FileError::fromErrno("read", errno));
  }
}

std::expected<std::string, FileError> Files::readOwnFile(const std::string& path, std::size_t maxBytes) {
  auto fd = openOwnFile(path);
  if (!fd) return std::unexpected(fd.error());
  struct stat info {};
  if (::fstat(fd->get(), &info) != 0) return std::unexpected(FileError::fromErrno(path, errno));
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) return std::unexpected(FileError::fromErrno(path, EFBIG));
  std::string out;
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const auto got = readSome(*fd, buffer, sizeof buffer);
    if (!got) return std::unexpected(FileError::fromErrno(path, got.error().code));
    if (*got == 0) break;
    if (out.size() + *got > maxBytes) return std::unexpected(FileError::fromErrno(path, EFBIG));
    out.append(buffer, *got);
  }
  return out;
}

Files::EntryKind Files::entryKind(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return EntryKind::missing;
  if (S_ISLNK(info.st_mode)) return EntryKind::link;
  if (S_ISREG(info.st_mode)) return EntryKind::regular;
  if (S_ISDIR(info.st_mode)) return EntryKind::folder;
  return EntryKind::other;
}

std::expected<void, FileError> Files::writeAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                                                      Durability durability) {
  const std::string folder = parentFolder(path);
  std::string pattern = path + ".tmp-XXXXXX";
  FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(FileError::fromErrno(folder, errno));
  const std::string temp = pattern;
  auto fail = [&](int code) {
    ::unlink(temp.c_str());
    return std::unexpected(FileError::fromErrno(path, code));
  };
  if (::fchmod(fd.get(), mode) != 0) return fail(errno);
  if (!writeAll(fd.get(), bytes)) return fail(errno);
  const bool synced = durability == Durability::synced;
  if (synced && ::fsync(fd.get()) != 0) return fail(errno);
  if (::close(fd.release()) != 0) return fail(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  if (!synced) return {};
  // Make the rename itself durable.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

std::expected<void, FileError> Files::append(const std::string& path, std::string_view bytes, mode_t mode) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode));
  if (fd.get() < 0) return std::unexpected(FileError::fromErrno(path, errno));
  if (!writeAll(fd.get(), bytes)) return std::unexpected(FileError::fromErrno(path, errno));
  return {};
}

std::expected<void, FileError> Files::createFolders(const std::string& path, mode_t mode) {
  if (path.empty()) return {};
  if (isFolder(path)) return {};
  const std::string parent = parentFolder(path);
  if (parent != path && !parent.empty() && !isFolder(parent)) {
    if (auto made = createFolders(parent, kPlainFolder); !made) return made;
  }
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return std::unexpected(FileError::fromErrno(path, errno));
  ::chmod(path.c_str(), mode);  // mkdir applies the umask
  return {};
}

std::expected<void, FileError> Files::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return std::unexpected(FileError::fromErrno(path, errno));
  return {};
}

std::expected<void, FileError> Files::move(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(FileError::fromErrno(from, errno));
  return {};
}

bool Files::exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool Files::isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<long long> Files::size(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<long long>(info.st_size);
}

std::string Files::parentFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Files::resolvingSymlinks(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

bool Files::isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

namespace {

class Folder {
 public:
  explicit Folder(const std::string& path) : dir_(::opendir(path.c_str())) {}
  ~Folder() {
    if (dir_) ::closedir(dir_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

bool isDotOrDotDot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

Date modificationDate(const struct stat& info) {
  return dateFromUnixTime(static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

void walkInto(const std::string& folder, DIR* dir, std::vector<Files::WalkedFile>& out) {
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      Folder inner(path);
      if (inner.get()) walkInto(path, inner.get(), out);
      continue;
    }
    // A link counts for the file it names; a link to a folder is not followed.
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode)) out.push_back(Files::WalkedFile{path, modificationDate(info)});
  }
}

}  // namespace

std::expected<std::vector<std::string>, FileError> Files::listFolder(const std::string& path) {
  Folder folder(path);
  if (!folder.get()) return std::unexpected(FileError::fromErrno(path, errno));
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(folder.get())) {
    if (!isDotOrDotDot(entry->d_name)) names.emplace_back(entry->d_name);
  }
  return names;
}

std::expected<std::vector<Files::WalkedFile>, FileError> Files::walkFiles(const std::string& folder) {
  Folder root(folder);
  if (!root.get()) return std::unexpected(FileError::fromErrno(folder, errno));
  std::vector<WalkedFile> out;
  walkInto(folder, root.get(), out);
  return out;
}

std::expected<Files::Tail, FileError> Files::readTail(const std::string& path, long long maxBytes) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(FileError::fromErrno(path, errno));
  const off_t length = ::lseek(fd.get(), 0, SEEK_END);
  Tail tail;
  tail.offset = length > maxBytes ? static_cast<long long>(length) - maxBytes : 0;
  if (::lseek(fd.get(), static_cast<off_t>(tail.offset), SEEK_SET) < 0) ::lseek(fd.get(), 0, SEEK_SET);
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(FileError::fromErrno(path, errno));
    }
    if (got == 0) break;
    tail.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return tail;
}

std::expected<void, FileError> Files::replaceExisting(const std::string& path, std::string_view bytes) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::unexpected(FileError::fromErrno(path, errno));
  const std::string target = resolved;
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return std::unexpected(FileError::fromErrno(target, errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(FileError::fromErrno(target, EINVAL));
  std::string pattern = target + ".tmp-XXXXXX";
  // mkostemp opens with O_EXCL: the temporary name is ours alone.
  FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(FileError::fromErrno(parentFolder(target), errno));
  const std::string temp = pattern;
  auto fail = [&](int code) {
    ::unlink(temp.c_str());
    return std::unexpected(FileError::fromErrno(target, code));
  };
  // Owner first: a change of owner may clear mode bits that fchmod then sets again.
  if (::fchown(fd.get(), info.st_uid, info.st_gid) != 0) return fail(errno);
  if (::fchmod(fd.get(), info.st_mode & 07777) != 0) return fail(errno);
  if (!writeAll(fd.get(), bytes)) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (::close(fd.release()) != 0) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  FileDescriptor dir(::open(parentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

namespace {

bool isTemporaryName(std::string_view name) {
  constexpr std::string_view kMarker = ".tmp-";
  constexpr std::size_t kSuffix = 6;  // mkostemp's XXXXXX
  if (name.size() <= kMarker.size() + kSuffix) return false;
  return name.substr(name.size() - kSuffix - kMarker.size(), kMarker.size()) == kMarker;
}

}  // namespace

int Files::removeStaleTemporaryFiles(const std::string& folder, Date now, TimeInterval minimumAge) {
  Folder dir(folder);
  if (!dir.get()) return 0;
  int removed = 0;
  while (dirent* entry = ::readdir(dir.get())) {
    if (!isTemporaryName(entry->d_name)) continue;
    struct stat info {};
    // lstat: a link with our pattern is not one of our files, so it stays.
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (now - modificationDate(info) < minimumAge) continue;
    if (::unlinkat(::dirfd(dir.get()), entry->d_name, 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace platform
