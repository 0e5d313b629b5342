#include "usage/UsageLogCache.h"

#include "platform/FileDescriptor.h"
#include "usage/ByteScan.h"
#include "usage/ISOParser.h"
#include "usage/UsageLine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace usage {
namespace {

using platform::FileDescriptor;

constexpr std::size_t kHeadSize = 64;
constexpr std::size_t kCheckSize = 64;
constexpr std::size_t kChunkSize = 256 * 1024;
// Files the kernel is asked to read ahead of the furthest one being parsed: enough to keep a
// cold disk busy while parsing catches up.
constexpr std::size_t kFilesAhead = 4;
constexpr std::size_t kMaxSpareBuffers = 4;
constexpr std::size_t kSpareBufferChunks = 2;  // a buffer's first size

// Non-blocking, so a FIFO named like a log cannot stall the scan; it fails the seek after.
int openLog(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

struct LogStatus {
  std::uint64_t end = 0;
  std::uint64_t inode = 0;
};

// A regular file's status already gives its length; the seek is saved, since an unchanged
// file costs nothing but these calls and a scan passes over hundreds of them.
std::optional<LogStatus> statusOf(int fd) {
  struct stat status {};
  const bool statusRead = ::fstat(fd, &status) == 0;
  const off_t end = statusRead && S_ISREG(status.st_mode) ? status.st_size : ::lseek(fd, 0, SEEK_END);
  if (end < 0) return std::nullopt;
  return LogStatus{static_cast<std::uint64_t>(end), statusRead ? static_cast<std::uint64_t>(status.st_ino) : 0};
}

// Up to `wanted` bytes from `from`, retrying interrupted reads: how many were read, fewer only
// where the file ends, or nothing when a read fails.
std::optional<std::size_t> readAt(int fd, std::uint64_t from, std::size_t wanted, char* destination) {
  constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  if (from > kMaxOffset || wanted > kMaxOffset - from) return std::nullopt;
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t count = ::pread(fd, destination + got, wanted - got, static_cast<off_t>(from + got));
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return got;
}

// Asks the kernel to read [from, to) ahead, unless its first and last bytes are in the page
// cache already: a log read lately is most likely cached throughout, and the request would
// then cost a page-cache lookup per page for nothing (a sixth of a warm first scan). The
// check reads a byte at each end without waiting for the disk. Only a hint: a failure costs
// the overlap, nothing else.
void readAheadUnlessCached(int fd, std::uint64_t from, std::uint64_t to) {
  if (from >= to) return;
  char byte = 0;
  iovec target{&byte, 1};
  const auto cached = [&](std::uint64_t offset) {
    return ::preadv2(fd, &target, 1, static_cast<off_t>(offset), RWF_NOWAIT) == 1;
  };
  if (cached(from) && cached(to - 1)) return;
  (void)::posix_fadvise(fd, static_cast<off_t>(from), static_cast<off_t>(to - from), POSIX_FADV_WILLNEED);
}

}  // namespace

UsageLogCache& UsageLogCache::shared() {
  // Never destroyed: background scans may still hold it while the process exits.
  static UsageLogCache* const instance = new UsageLogCache();
  return *instance;
}

int UsageLogCache::defaultWorkers() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

UsageLogCache::UsageLogCache() : chunkSize_(kChunkSize) {}
UsageLogCache::UsageLogCache(std::size_t chunkSizeForTesting)
    : chunkSize_(std::max<std::size_t>(chunkSizeForTesting, 128)) {}
UsageLogCache::~UsageLogCache() = default;

// A read buffer for one worker, taken from the spares and given back when done, so a scan
// of hundreds of files allocates one per worker.
class UsageLogCache::BufferLease {
 public:
  explicit BufferLease(UsageLogCache& cache) : cache_(cache) {
    std::lock_guard guard(cache_.lock_);
    if (cache_.spareBuffers_.empty()) return;
    buffer_ = std::move(cache_.spareBuffers_.back());
    cache_.spareBuffers_.pop_back();
  }
  ~BufferLease() {
    // One grown for a long line goes; the next long line grows another.
    if (buffer_.capacity > kSpareBufferChunks * cache_.chunkSize_) return;
    std::lock_guard guard(cache_.lock_);
    if (cache_.spareBuffers_.size() < kMaxSpareBuffers) cache_.spareBuffers_.push_back(std::move(buffer_));
  }
  BufferLease(const BufferLease&) = delete;
  BufferLease& operator=(const BufferLease&) = delete;
  ReadBuffer& get() { return buffer_; }

 private:
  UsageLogCache& cache_;
  ReadBuffer buffer_;
};

UsageEntryList UsageLogCache::entries(const std::string& path, platform::Date mtime, std::uint64_t maxBytes,
                                      const ISOParser& iso) {
  BufferLease buffer(*this);
  return entriesOf(path, mtime, maxBytes, iso, buffer.get());
}

std::vector<UsageEntryList> UsageLogCache::entries(std::span<const LogFile> files, std::uint64_t maxBytes,
                                                   const ISOParser& iso, int workers) {
  std::vector<UsageEntryList> lists(files.size());
  if (files.empty()) return lists;
  const std::size_t helperCount = std::min(static_cast<std::size_t>(std::max(workers, 1)), files.size()) - 1;
  // Files are claimed in order, so the kernel's read-ahead runs just in front of the parsing.
  std::atomic<std::size_t> nextFile{0};
  std::atomic<std::size_t> advisedUntil{0};
  std::atomic<bool> readDue{false};
  std::mutex failureLock;
  std::exception_ptr failure;
  std::vector<std::thread> helpers;  // started and joined by the calling thread only
  bool helpersStarted = false;
  std::function<void(bool)> work = [&](bool caller) {
    try {
      BufferLease buffer(*this);
      for (std::size_t index = 0; (index = nextFile.fetch_add(1)) < files.size();) {
        const std::size_t adviseTo = std::min(files.size(), index + 1 + kFilesAhead);
        for (std::size_t next = advisedUntil.load(); next < adviseTo;) {
          if (!advisedUntil.compare_exchange_weak(next, next + 1)) continue;
          if (readAhead(files[next], maxBytes)) readDue = true;
          ++next;
        }
        // Helpers join once a file has to be read, so an unchanged rescan starts no thread.
        if (caller && readDue && !helpersStarted) {
          helpersStarted = true;
          try {
            while (helpers.size() < helperCount) helpers.emplace_back(work, false);
          } catch (const std::system_error&) {
            // No more threads to be had: fewer workers read the same files.
          }
        }
        lists[index] = entriesOf(files[index].path, files[index].mtime, maxBytes, iso, buffer.get());
      }
    } catch (...) {
      nextFile = files.size();
      std::lock_guard guard(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  work(true);
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
  return lists;
}

UsageEntryList UsageLogCache::entriesOf(const std::string& path, platform::Date mtime, std::uint64_t maxBytes,
                                        const ISOParser& iso, ReadBuffer& buffer) {
  const FileDescriptor fd(openLog(path));
  const auto status = fd.get() >= 0 ? statusOf(fd.get()) : std::nullopt;
  if (!status) {
    forget(path);
    return {};
  }
  const std::uint64_t end = status->end;
  const std::uint64_t windowStart = end > maxBytes ? end - maxBytes : 0;

  // What is remembered is taken out of the map for the read, which runs without the lock;
  // another caller after the same file meanwhile reads it afresh, and the later result stays.
  std::optional<FileState> appendable;
  {
    std::lock_guard guard(lock_);
    const auto found = files_.find(path);
    if (found != files_.end()) {
      FileState& cached = found->second;
      if (cached.inode == status->inode && cached.size == end && cached.mtime == mtime) {
        return handOut(cached, windowStart);
      }
      // An append read that would have to start before the window is no cheaper than reading
      // the window afresh, and would break the bound on bytes read per file.
      const bool appended = cached.inode == status->inode && cached.size < end && end - cached.consumed <= maxBytes;
      if (appended) appendable = std::move(cached);
      files_.erase(found);
      ++changes_;
    }
  }
  std::optional<FileState> state;
  if (appendable && appendRead(fd.get(), *appendable, end, mtime, iso, buffer)) {
    state = std::move(appendable);
  } else {
    state = fullRead(fd.get(), end, windowStart, mtime, status->inode, iso, buffer);
  }
  if (!state) return {};
  std::lock_guard guard(lock_);
  ++changes_;
  return handOut(files_.insert_or_assign(path, std::move(*state)).first->second, windowStart);
}

bool UsageLogCache::readAhead(const LogFile& file, std::uint64_t maxBytes) {
  {
    // The walk's date is the same as last time: most likely nothing to read, and this is only
    // a hint, so the file's status is left for the read itself. A rescan of unchanged files,
    // the common case, costs no extra call.
    std::lock_guard guard(lock_);
    const auto found = files_.find(file.path);
    if (found != files_.end() && found->second.mtime == file.mtime) return false;
  }
  const FileDescriptor fd(openLog(file.path));
  const auto status = fd.get() >= 0 ? statusOf(fd.get()) : std::nullopt;
  if (!status) return false;
  const std::uint64_t end = status->end;
  std::uint64_t from = end > maxBytes ? end - maxBytes : 0;
  {
    std::lock_guard guard(lock_);
    const auto found = files_.find(file.path);
    if (found != files_.end() && found->second.inode == status->inode) {
      const FileState& cached = found->second;
      if (cached.size < end && cached.consumed >= cached.check.size()) {
        from = std::max(from, cached.consumed - cached.check.size());
      }
    }
  }
  readAheadUnlessCached(fd.get(), from, end);
  return true;
}

void UsageLogCache::forget(const std::string& path) {
  std::lock_guard guard(lock_);
  if (files_.erase(path) > 0) ++changes_;
}

UsageEntryList UsageLogCache::handOut(FileState& state, std::uint64_t windowStart) {
  if (trimToWindow(state, windowStart)) ++changes_;
  std::optional<UsageEntry> fragment;
  if (state.fragmentEntry && (windowStart == 0 || windowStart < state.consumed)) fragment = state.fragmentEntry;
  return UsageEntryList(state.entries, std::move(fragment));
}

void UsageLogCache::prune(platform::Date changedBefore) {
  std::lock_guard guard(lock_);
  if (std::erase_if(files_, [&](const auto& item) { return item.second.mtime < changedBefore; }) > 0) ++changes_;
}

std::uint64_t UsageLogCache::bytesRead() const { return bytesRead_.load(); }

std::uint64_t UsageLogCache::changes() const { return changes_.load(); }

bool UsageLogCache::remembersForTesting(const std::string& path) const {
  std::lock_guard guard(lock_);
  return files_.contains(path);
}

std::size_t UsageLogCache::packedBytesForTesting() const {
  std::lock_guard guard(lock_);
  std::size_t total = 0;
  for (const auto& [path, state] : files_) total += state.entries ? state.entries->packedBytes() : 0;
  return total;
}

std::optional<std::size_t> UsageLogCache::readCounted(int fd, std::uint64_t from, std::size_t wanted,
                                                      char* destination) {
  const auto got = readAt(fd, from, wanted, destination);
  if (got) bytesRead_ += *got;
  return got;
}

char* UsageLogCache::ReadBuffer::start() const {
  const auto address = reinterpret_cast<std::uintptr_t>(bytes.get());
  return bytes.get() + ((kLine - address % kLine) % kLine);
}

// Reads a byte range of a file a chunk at a time into a worker's buffer. Working through a
// log in chunks keeps the bytes in the processor's cache between the read and the scan, and
// lets the kernel read ahead on a cold disk while the previous chunk is scanned.
//
// A byte sits in the buffer at the same place within a cache line as in the file, so every
// read copies between equally aligned addresses: some processors copy from the page cache
// several times slower when the destination is a few bytes off the source's alignment.
class UsageLogCache::ChunkReader {
 public:
  ChunkReader(UsageLogCache& cache, ReadBuffer& buffer, int fd, std::uint64_t from, std::uint64_t to)
      : cache_(cache),
        buffer_(buffer),
        fd_(fd),
        next_(from),
        to_(to),
        begin_(from),
        filled_(from),
        base_(lineOffset(from)) {}

  // File offsets of the bytes held: [begin, filled).
  std::uint64_t filled() const { return filled_; }
  const char* at(std::uint64_t offset) const { return buffer_.start() + base_ + (offset - begin_); }
  std::uint64_t offsetOf(const char* p) const {
    return begin_ + static_cast<std::uint64_t>(p - (buffer_.start() + base_));
  }
  bool failed() const { return failed_; }

  // Reads the next chunk, keeping the held bytes from `keepFrom` on. False when nothing more
  // was read: the range is done, the file ended early, or a read failed.
  bool fill(std::uint64_t keepFrom) {
    if (next_ >= to_ || ended_) return false;
    const std::size_t wanted =
        makeRoom(keepFrom, static_cast<std::size_t>(std::min<std::uint64_t>(cache_.chunkSize_, to_ - next_)));
    const auto got = cache_.readCounted(fd_, next_, wanted, buffer_.start() + base_ + (filled_ - begin_));
    if (!got) {
      failed_ = true;
      return false;
    }
    if (*got == 0) {
      // Nothing at all where bytes were expected is a failed read; later on it is an early end.
      failed_ = !readAny_;
      ended_ = true;
      return false;
    }
    readAny_ = true;
    if (*got < wanted) ended_ = true;
    next_ += *got;
    filled_ += *got;
    return true;
  }

 private:
  // Makes room after the bytes held for up to `wanted` more and returns how many to read. The
  // bytes still needed are moved to the front only once less than a quarter of a chunk is
  // left, so the buffer fills up before anything is copied again.
  std::size_t makeRoom(std::uint64_t keepFrom, std::size_t wanted) {
    keepFrom = std::clamp(keepFrom, begin_, filled_);
    const auto kept = static_cast<std::size_t>(filled_ - keepFrom);
    const std::size_t used = base_ + static_cast<std::size_t>(filled_ - begin_);
    const std::size_t room = buffer_.capacity > used ? buffer_.capacity - used : 0;
    if (room >= wanted) return wanted;
    if (room >= std::max<std::size_t>(cache_.chunkSize_ / 4, 1)) return room;
    const std::size_t base = lineOffset(keepFrom);
    if (buffer_.capacity >= base + kept + wanted) {
      if (kept > 0) std::memmove(buffer_.start() + base, at(keepFrom), kept);
    } else {
      // A line longer than the buffer (or the first read): grow it, at least doubling.
      const std::size_t capacity =
          std::max({base + kept + wanted, buffer_.capacity * 2, kSpareBufferChunks * cache_.chunkSize_});
      ReadBuffer grown{std::unique_ptr<char[]>(new char[capacity + ReadBuffer::kLine]), capacity};
      if (kept > 0) std::memcpy(grown.start() + base, at(keepFrom), kept);
      buffer_ = std::move(grown);
    }
    begin_ = keepFrom;
    base_ = base;
    return wanted;
  }

  static std::size_t lineOffset(std::uint64_t offset) { return static_cast<std::size_t>(offset % ReadBuffer::kLine); }

  UsageLogCache& cache_;
  ReadBuffer& buffer_;
  int fd_;
  std::uint64_t next_;  // the next file offset to read
  std::uint64_t to_;
  std::uint64_t begin_;
  std::uint64_t filled_;
  std::size_t base_;  // where the byte at begin_ sits in the buffer
  bool readAny_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

// Finds the usage lines in a stream of chunks. The key is searched first, so the bytes of a
// line without it are looked at once: the same pass notes the line starts, and a line's end
// is looked for only after a key. Offsets are file offsets throughout, since the chunks move
// in the buffer.
class UsageLogCache::LineIngest {
 public:
  LineIngest(FileState& state, std::uint64_t bodyStart, const ISOParser& iso)
      : state_(state), iso_(iso), bodyStart_(bodyStart), lineStart_(bodyStart), searchFrom_(bodyStart) {}

  // Takes every complete line the reader holds; returns the offset from which bytes must be
  // kept for what is still open (the current line, and the check bytes before it).
  std::uint64_t consume(const ChunkReader& reader) {
    const std::uint64_t end = reader.filled();
    for (;;) {
      if (!keyAt_) {
        // No line feed lies between the line start and searchFrom_, so the last one before
        // the key (or before the end) starts the line the key is in.
        const char* lineFeed = nullptr;
        const char* key = ByteScan::usageKeyAndLineFeed(reader.at(searchFrom_), reader.at(end), lineFeed);
        if (lineFeed != nullptr) lineFeedAt(reader.offsetOf(lineFeed));
        if (key == nullptr) {
          // No key up to here: lines that end here leave no trace. A key may straddle the
          // chunk boundary.
          searchFrom_ = std::max(lineStart_, end >= kKeySize - 1 ? end - (kKeySize - 1) : 0);
          return keepFrom();
        }
        keyAt_ = reader.offsetOf(key);
        lineEndSearchFrom_ = *keyAt_ + kKeySize;
      }
      const char* lineEnd = nullptr;
      if (lineEndSearchFrom_ < end) {
        const auto length = static_cast<std::size_t>(end - lineEndSearchFrom_);
        lineEnd = static_cast<const char*>(std::memchr(reader.at(lineEndSearchFrom_), '\n', length));
      }
      if (lineEnd == nullptr) {
        lineEndSearchFrom_ = end;
        return keepFrom();
      }
      const std::uint64_t lineEndOffset = reader.offsetOf(lineEnd);
      const std::string_view line(reader.at(lineStart_), static_cast<std::size_t>(lineEndOffset - lineStart_));
      if (auto entry = parseUsageLine(line, iso_)) {
        if (entries_ == nullptr) entries_ = &mutableEntries(state_);
        entries_->append(lineStart_, *entry);
      }
      lineFeedAt(lineEndOffset);
      keyAt_.reset();
    }
  }

  // At the end of the range: the unterminated tail, and the new consumed offset and check.
  void finish(const ChunkReader& reader) {
    const std::uint64_t end = reader.filled();
    // The callers have cleared the fragment; an unterminated tail without the key leaves none.
    if (lineStart_ < end && keyAt_) {
      state_.fragmentEntry =
          parseUsageLine(std::string_view(reader.at(lineStart_), static_cast<std::size_t>(end - lineStart_)), iso_);
    }
    if (!sawLineFeed_) return;
    state_.consumed = lineStart_;
    const std::uint64_t checkStart = std::max(bodyStart_, lineStart_ >= kCheckSize ? lineStart_ - kCheckSize : 0);
    state_.check.assign(reader.at(checkStart), static_cast<std::size_t>(lineStart_ - checkStart));
  }

 private:
  static constexpr std::uint64_t kKeySize = kUsageKey.size();

  void lineFeedAt(std::uint64_t offset) {
    sawLineFeed_ = true;
    lineStart_ = offset + 1;
    searchFrom_ = lineStart_;
  }

  std::uint64_t keepFrom() const {
    return std::max(bodyStart_, lineStart_ >= kCheckSize ? lineStart_ - kCheckSize : 0);
  }

  FileState& state_;
  const ISOParser& iso_;
  PackedUsageEntries* entries_ = nullptr;
  std::uint64_t bodyStart_;
  std::uint64_t lineStart_;  // the first line not yet committed or dropped
  std::uint64_t searchFrom_;
  std::optional<std::uint64_t> keyAt_;  // the usage key of the current line, once found
  std::uint64_t lineEndSearchFrom_ = 0;
  bool sawLineFeed_ = false;
};

// The state was taken out of the map, so a failure here only has to say so: the caller drops
// it and reads the file afresh.
bool UsageLogCache::appendRead(int fd, FileState& state, std::uint64_t end, platform::Date mtime,
                               const ISOParser& iso, ReadBuffer& buffer) {
  char head[kHeadSize];
  const auto headSize = readCounted(fd, 0, state.head.size(), head);
  if (!headSize || *headSize != state.head.size() || std::memcmp(head, state.head.data(), *headSize) != 0) {
    return false;
  }
  const std::size_t checkSize = state.check.size();
  if (state.size < state.consumed || state.consumed < checkSize) return false;
  ChunkReader reader(*this, buffer, fd, state.consumed - checkSize, end);
  const bool readSome = reader.fill(state.consumed - checkSize);
  if (reader.failed() || !readSome || reader.filled() - (state.consumed - checkSize) < checkSize ||
      std::memcmp(reader.at(state.consumed - checkSize), state.check.data(), checkSize) != 0) {
    return false;
  }

  state.fragmentEntry.reset();
  LineIngest lines(state, state.consumed, iso);
  while (true) {
    const std::uint64_t keepFrom = lines.consume(reader);
    if (!reader.fill(keepFrom)) break;
  }
  if (reader.failed()) return false;
  lines.finish(reader);
  state.size = end;
  state.mtime = mtime;
  return true;
}

std::optional<UsageLogCache::FileState> UsageLogCache::fullRead(int fd, std::uint64_t end, std::uint64_t windowStart,
                                                                platform::Date mtime, std::uint64_t inode,
                                                                const ISOParser& iso, ReadBuffer& buffer) {
  // Ask for the whole window at once, so a cold disk reads ahead while earlier chunks are
  // scanned.
  if (end - windowStart > chunkSize_) readAheadUnlessCached(fd, windowStart, end);
  ChunkReader reader(*this, buffer, fd, windowStart, end);
  if (!reader.fill(windowStart) && end > windowStart) return std::nullopt;

  FileState state;
  std::uint64_t bodyStart = windowStart;
  if (windowStart > 0) {
    // The first line in the window began before it; the body starts after its line feed. An
    // empty window (maxBytes of 0) holds no bytes to search.
    std::uint64_t searched = windowStart;
    for (;;) {
      const std::uint64_t held = reader.filled();
      const auto* lineFeed = held > searched ? static_cast<const char*>(std::memchr(
                                                   reader.at(searched), '\n', static_cast<std::size_t>(held - searched)))
                                             : nullptr;
      if (lineFeed != nullptr) {
        bodyStart = reader.offsetOf(lineFeed) + 1;
        break;
      }
      searched = held;
      const std::uint64_t keep = std::max(windowStart, held >= kCheckSize ? held - kCheckSize : 0);
      if (!reader.fill(keep)) return std::nullopt;  // no line feed in the window, or a failed read
    }
    state.consumed = bodyStart;
    const std::uint64_t checkStart = std::max(windowStart, bodyStart >= kCheckSize ? bodyStart - kCheckSize : 0);
    state.check.assign(reader.at(checkStart), static_cast<std::size_t>(bodyStart - checkStart));
  }

  state.size = end;
  state.mtime = mtime;
  state.inode = inode;
  state.entries = std::make_shared<PackedUsageEntries>();
  LineIngest lines(state, bodyStart, iso);
  while (true) {
    const std::uint64_t keepFrom = lines.consume(reader);
    if (!reader.fill(keepFrom)) break;
  }
  if (reader.failed()) return std::nullopt;
  lines.finish(reader);
  state.entries->shrinkToFit();

  char head[kHeadSize];
  const auto headSize = readCounted(fd, 0, static_cast<std::size_t>(std::min<std::uint64_t>(end, kHeadSize)), head);
  if (headSize) state.head.assign(head, *headSize);
  return state;
}

bool UsageLogCache::trimToWindow(FileState& state, std::uint64_t windowStart) {
  if (windowStart == 0 || !state.entries) return false;
  // Lines that start at or before the window start are outside the window.
  PackedUsageEntries::Reader first(*state.entries);
  PackedUsageEntries::Item item;
  if (!first.next(item) || item.offset > windowStart) return false;
  mutableEntries(state).dropThrough(windowStart);
  return true;
}

PackedUsageEntries& UsageLogCache::mutableEntries(FileState& state) {
  if (!state.entries) {
    state.entries = std::make_shared<PackedUsageEntries>();
  } else if (state.entries.use_count() > 1) {
    // A caller still holds the list we handed out; it must not change under it.
    state.entries = std::make_shared<PackedUsageEntries>(*state.entries);
  } else {
    // Pairs with the release of the last outside holder, whose reads are then finished.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *state.entries;
}

}  // namespace usage
