#pragma once

#include "platform/FileDescriptor.h"
#include "platform/Time.h"

#include <expected>
#include <optional>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

struct FileError {
  int code = 0;  // errno
  std::string message;
  static FileError fromErrno(const std::string& what, int code);
};

// File access for system code. Writes are atomic (a temp file in the same folder, fsync,
// rename) and carry an explicit mode; private content uses 0600 and 0700.
namespace Files {
inline constexpr mode_t kPrivateFile = 0600;
inline constexpr mode_t kPrivateFolder = 0700;
inline constexpr mode_t kPlainFile = 0644;
inline constexpr mode_t kPlainFolder = 0755;

// Outside files can be anything: only a regular file (after links) is read, and only up to
// `maxBytes`. Anything else fails with EISDIR (a folder), EINVAL (a FIFO, device or socket, never
// waited on) or EFBIG (larger than the cap).
inline constexpr std::size_t kDefaultReadCap = 64u * 1024 * 1024;
[[nodiscard]] std::expected<std::string, FileError> read(const std::string& path, std::size_t maxBytes = kDefaultReadCap);
// A file the program keeps for itself in a folder of its own, never reached through a link:
// opened without following a link at its end (ELOOP for a link), and only a regular file owned
// by this user with no second name (EINVAL for anything else, EPERM for another user's, EMLINK
// for a hard link). Never waits on a FIFO. The descriptor reads from the start.
[[nodiscard]] std::expected<FileDescriptor, FileError> openOwnFile(const std::string& path);
// The same file read whole, up to `maxBytes` (EFBIG past it).
[[nodiscard]] std::expected<std::string, FileError> readOwnFile(const std::string& path, std::size_t maxBytes);
// The size of the open file.
std::optional<long long> sizeOf(const FileDescriptor& file);
// Up to `most` bytes from where the descriptor stands; 0 at the end.
[[nodiscard]] std::expected<std::size_t, FileError> readSome(const FileDescriptor& file, char* into, std::size_t most);
// What sits at `path` itself, a link not followed.
enum class EntryKind { missing, regular, link, folder, other };
EntryKind entryKind(const std::string& path);
// Whether an atomic write also waits for the disk. Readers see the old file or the new one,
// never a part, either way; only `synced` survives a power cut.
enum class Durability { synced, renameOnly };
[[nodiscard]] std::expected<void, FileError> writeAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                                                            Durability durability = Durability::synced);
// Appends, creating the file with `mode` when missing; never truncates what is there.
[[nodiscard]] std::expected<void, FileError> append(const std::string& path, std::string_view bytes, mode_t mode);
// Creates the folder and any missing parents; the last one gets `mode`.
[[nodiscard]] std::expected<void, FileError> createFolders(const std::string& path, mode_t mode);
[[nodiscard]] std::expected<void, FileError> remove(const std::string& path);
[[nodiscard]] std::expected<void, FileError> move(const std::string& from, const std::string& to);
bool exists(const std::string& path);
bool isFolder(const std::string& path);
std::optional<long long> size(const std::string& path);
std::string parentFolder(const std::string& path);
// Resolves symbolic links; the path itself when it cannot be resolved.
std::string resolvingSymlinks(const std::string& path);

// A regular file (after links) that this process may execute.
bool isExecutableFile(const std::string& path);
// The names in a folder, without "." and "..", in no particular order.
[[nodiscard]] std::expected<std::vector<std::string>, FileError> listFolder(const std::string& path);

struct WalkedFile {
  std::string path;
  Date modified = 0;
};
// Every regular file below `folder`, recursively, in listing order; names that begin with "."
// are skipped with everything below them, and links to folders are not followed. Folders
// that cannot be opened below the first are skipped.
[[nodiscard]] std::expected<std::vector<WalkedFile>, FileError> walkFiles(const std::string& folder);

struct Tail {
  std::string bytes;
  long long offset = 0;  // where `bytes` start in the file
};
// The last `maxBytes` bytes of a file (all of a shorter one).
[[nodiscard]] std::expected<Tail, FileError> readTail(const std::string& path, long long maxBytes);

// Replaces the contents of an existing file atomically and in place: links are followed to
// the file itself (a link stays a link), and the new file keeps the old one's mode, owner
// and group. A missing file is never created.
[[nodiscard]] std::expected<void, FileError> replaceExisting(const std::string& path, std::string_view bytes);

// Removes the temporary files an interrupted atomic write left in `folder`: names that end in
// ".tmp-" and six characters, regular files owned by this user and not changed for
// `minimumAge` seconds before `now` (so a write in progress in another copy is left alone). Answers how
// many were removed. `now` is the wall clock the files' times are compared with.
int removeStaleTemporaryFiles(const std::string& folder, Date now, TimeInterval minimumAge = 60);
}  // namespace Files

}  // namespace platform
