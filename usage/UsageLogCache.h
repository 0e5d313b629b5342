#pragma once

#include "platform/Time.h"
#include "usage/UsageEntry.h"
#include "usage/UsageEntryList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace usage {

class ISOParser;

// Reads Claude Code's JSON-lines logs incrementally. Per file it remembers what the last read
// learned, and the next read takes only the bytes appended since; a truncated, replaced or
// rewritten file is read again from scratch. Only the last maxBytes of a file are ever read.
// Called from background scans only; one lock serialises every caller.
class UsageLogCache {
 public:
  // The one instance the usage scan and the history window's month walk share.
  static UsageLogCache& shared();

  UsageLogCache();
  // Reads files in chunks of the given size (at least 128 bytes) so tests can cross chunk
  // edges with small files.
  explicit UsageLogCache(std::size_t chunkSizeForTesting);
  ~UsageLogCache();
  UsageLogCache(const UsageLogCache&) = delete;
  UsageLogCache& operator=(const UsageLogCache&) = delete;

  // The usage entries of the lines that start inside the file's last maxBytes, in line order,
  // with the entry of an unterminated last line at the end. `mtime` is the modification date
  // the caller read from the folder listing. Never fails: any failure gives an empty list.
  [[nodiscard]] UsageEntryList entries(const std::string& path, platform::Date mtime, std::uint64_t maxBytes,
                                       const ISOParser& iso);

  // Forgets every file whose remembered modification date is before the given date.
  void prune(platform::Date changedBefore);

  // Bytes returned by every successful read of a log file since the cache was made.
  [[nodiscard]] std::uint64_t bytesRead() const;

  [[nodiscard]] bool remembersForTesting(const std::string& path) const;

 private:
  struct FileState {
    std::uint64_t size = 0;
    platform::Date mtime = 0;
    std::uint64_t inode = 0;
    std::string head;            // the file's first bytes (up to 64) at the last full read
    std::uint64_t consumed = 0;  // just after the last line feed ingested
    std::string check;           // the bytes (up to 64) ending at `consumed`
    std::vector<std::uint64_t> offsets;
    std::shared_ptr<std::vector<UsageEntry>> entries;  // handed out read-only; copied before a change while shared
    std::optional<UsageEntry> fragmentEntry;
  };

  class ChunkReader;
  class LineIngest;

  [[nodiscard]] bool appendRead(int fd, FileState& state, std::uint64_t end, platform::Date mtime,
                                const ISOParser& iso);
  [[nodiscard]] std::optional<FileState> fullRead(int fd, std::uint64_t end, std::uint64_t windowStart,
                                                  platform::Date mtime, std::uint64_t inode, const ISOParser& iso);
  [[nodiscard]] std::optional<std::size_t> read(int fd, std::uint64_t from, std::uint64_t to, char* destination);
  static void trimToWindow(FileState& state, std::uint64_t windowStart);
  static std::vector<UsageEntry>& mutableEntries(FileState& state);

  mutable std::mutex lock_;
  std::unordered_map<std::string, FileState> files_;
  std::uint64_t bytesRead_ = 0;
  // One read buffer, reused for every file: a few chunks, more only for longer lines.
  std::unique_ptr<char[]> buffer_;
  std::size_t bufferCapacity_ = 0;
  std::size_t chunkSize_;
};

}  // namespace usage
