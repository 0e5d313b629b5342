#pragma once

#include "platform/Time.h"
#include "usage/PackedUsageEntries.h"
#include "usage/UsageEntry.h"
#include "usage/UsageEntryList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace usage {

class ISOParser;

// Reads Claude Code's JSON-lines logs incrementally. Per file it remembers what the last read
// learned, and the next read takes only the bytes appended since; a truncated, replaced or
// rewritten file is read again from scratch. Only the last maxBytes of a file are ever read.
// Called from background scans only. One lock guards what is remembered; it is never held
// while a file is read or parsed, so callers and workers read side by side.
class UsageLogCache {
 public:
  // A log file as the folder walk found it.
  struct LogFile {
    std::string path;
    platform::Date mtime = 0;  // the modification date read from the folder listing

    friend bool operator==(const LogFile&, const LogFile&) = default;
  };

  // The one instance the usage scan and the history window's month walk share.
  static UsageLogCache& shared();

  // Workers for a first scan: min(4, cores). More gain little, since reading a log goes
  // about as fast as memory hands the bytes over.
  [[nodiscard]] static int defaultWorkers();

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

  // Each file's entries, in the order given, exactly as one call per file in that order would
  // give them. Up to `workers` threads (the caller's among them) share the files, each file
  // read wholly by one, while the kernel is asked to read the next few files ahead; every
  // thread has finished on return. One worker reads on the calling thread alone, and so does
  // a scan with nothing to read.
  [[nodiscard]] std::vector<UsageEntryList> entries(std::span<const LogFile> files, std::uint64_t maxBytes,
                                                    const ISOParser& iso, int workers);

  // Forgets every file whose remembered modification date is before the given date.
  void prune(platform::Date changedBefore);

  // Counts every change to what is remembered: a file read afresh or further, trimmed,
  // forgotten or pruned. While it stands still, every file that reads unchanged gives the
  // very entries it gave before, so a caller may keep what it made of them.
  [[nodiscard]] std::uint64_t changes() const;

  // Bytes returned by every successful read of a log file since the cache was made.
  [[nodiscard]] std::uint64_t bytesRead() const;

  [[nodiscard]] bool remembersForTesting(const std::string& path) const;
  // The bytes the remembered entries take, packed.
  [[nodiscard]] std::size_t packedBytesForTesting() const;

 private:
  struct FileState {
    std::uint64_t size = 0;
    platform::Date mtime = 0;
    std::uint64_t inode = 0;
    std::string head;            // the file's first bytes (up to 64) at the last full read
    std::uint64_t consumed = 0;  // just after the last line feed ingested
    std::string check;           // the bytes (up to 64) ending at `consumed`
    // The committed entries with their lines' offsets, packed; handed out read-only and
    // copied before a change while shared.
    std::shared_ptr<PackedUsageEntries> entries;
    std::optional<UsageEntry> fragmentEntry;
  };

  // A worker's read buffer: a few chunks, more only for longer lines. Its usable bytes start
  // on a cache-line boundary (the allocation has a line to spare).
  struct ReadBuffer {
    static constexpr std::size_t kLine = 64;
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;  // usable bytes from start()

    [[nodiscard]] char* start() const;
  };

  class BufferLease;
  class ChunkReader;
  class LineIngest;

  [[nodiscard]] UsageEntryList entriesOf(const std::string& path, platform::Date mtime, std::uint64_t maxBytes,
                                         const ISOParser& iso, ReadBuffer& buffer);
  [[nodiscard]] bool appendRead(int fd, FileState& state, std::uint64_t end, platform::Date mtime,
                                const ISOParser& iso, ReadBuffer& buffer);
  [[nodiscard]] std::optional<FileState> fullRead(int fd, std::uint64_t end, std::uint64_t windowStart,
                                                  platform::Date mtime, std::uint64_t inode, const ISOParser& iso,
                                                  ReadBuffer& buffer);
  [[nodiscard]] std::optional<std::size_t> readCounted(int fd, std::uint64_t from, std::size_t wanted,
                                                       char* destination);
  // Asks the kernel for the bytes the next call for this file will read; false when that
  // call most likely reads nothing (the walk's date is the one remembered).
  bool readAhead(const LogFile& file, std::uint64_t maxBytes);
  void forget(const std::string& path);
  // Called with the lock held.
  [[nodiscard]] UsageEntryList handOut(FileState& state, std::uint64_t windowStart);
  // True when entries were dropped.
  static bool trimToWindow(FileState& state, std::uint64_t windowStart);
  static PackedUsageEntries& mutableEntries(FileState& state);

  mutable std::mutex lock_;  // guards files_ and spareBuffers_
  std::unordered_map<std::string, FileState> files_;
  std::vector<ReadBuffer> spareBuffers_;  // kept between reads, one per worker that has run
  std::atomic<std::uint64_t> bytesRead_{0};
  std::atomic<std::uint64_t> changes_{0};
  std::size_t chunkSize_;
};

}  // namespace usage
