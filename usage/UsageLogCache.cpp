#include "usage/UsageLogCache.h"

#include "usage/ISOParser.h"
#include "usage/UsageLine.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace usage {
namespace {

constexpr std::size_t kHeadSize = 64;
constexpr std::size_t kCheckSize = 64;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);  // a failed close changes nothing we read
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

UsageLogCache& UsageLogCache::shared() {
  // Never destroyed: background scans may still hold it while the process exits.
  static UsageLogCache* const instance = new UsageLogCache();
  return *instance;
}

UsageLogCache::UsageLogCache() = default;
UsageLogCache::~UsageLogCache() = default;

UsageEntryList UsageLogCache::entries(const std::string& path, platform::Date mtime, std::uint64_t maxBytes,
                                      const ISOParser& iso) {
  std::lock_guard guard(lock_);
  // Non-blocking, so a FIFO named like a log cannot stall the scan; it fails the seek below.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const off_t endOffset = fd.get() >= 0 ? ::lseek(fd.get(), 0, SEEK_END) : -1;
  if (endOffset < 0) {
    files_.erase(path);
    return {};
  }
  const auto end = static_cast<std::uint64_t>(endOffset);
  const std::uint64_t windowStart = end > maxBytes ? end - maxBytes : 0;
  struct stat status {};
  const std::uint64_t inode = ::fstat(fd.get(), &status) == 0 ? static_cast<std::uint64_t>(status.st_ino) : 0;

  FileState* state = nullptr;
  const auto found = files_.find(path);
  if (found != files_.end()) {
    FileState& cached = found->second;
    const bool unchanged = cached.inode == inode && cached.size == end && cached.mtime == mtime;
    // An append read that would have to start before the window is no cheaper than reading
    // the window afresh, and would break the bound on bytes read per file.
    const bool appended = cached.inode == inode && cached.size < end && end - cached.consumed <= maxBytes;
    if (unchanged || (appended && appendRead(fd.get(), cached, end, mtime, iso))) state = &cached;
  }
  if (state == nullptr) {
    if (found != files_.end()) files_.erase(found);
    auto fresh = fullRead(fd.get(), end, windowStart, mtime, inode, iso);
    if (!fresh) return {};
    state = &files_.insert_or_assign(path, std::move(*fresh)).first->second;
  }

  trimToWindow(*state, windowStart);
  std::optional<UsageEntry> fragment;
  if (state->fragmentEntry && (windowStart == 0 || windowStart < state->consumed)) fragment = state->fragmentEntry;
  return UsageEntryList(state->entries, std::move(fragment));
}

void UsageLogCache::prune(platform::Date changedBefore) {
  std::lock_guard guard(lock_);
  std::erase_if(files_, [&](const auto& item) { return item.second.mtime < changedBefore; });
}

std::uint64_t UsageLogCache::bytesRead() const {
  std::lock_guard guard(lock_);
  return bytesRead_;
}

bool UsageLogCache::remembersForTesting(const std::string& path) const {
  std::lock_guard guard(lock_);
  return files_.contains(path);
}

bool UsageLogCache::appendRead(int fd, FileState& state, std::uint64_t end, platform::Date mtime,
                               const ISOParser& iso) {
  char head[kHeadSize];
  const auto headSize = read(fd, 0, state.head.size(), head);
  if (!headSize || *headSize != state.head.size() || std::memcmp(head, state.head.data(), *headSize) != 0) {
    return false;
  }
  const auto appended = readAppended(fd, state, end);
  if (!appended) return false;
  const std::uint64_t offset = state.consumed;
  state.size = end;
  state.mtime = mtime;
  state.fragmentEntry.reset();
  ingest(*appended, offset, state, iso);
  return true;
}

std::optional<UsageLogCache::FileState> UsageLogCache::fullRead(int fd, std::uint64_t end, std::uint64_t windowStart,
                                                                platform::Date mtime, std::uint64_t inode,
                                                                const ISOParser& iso) {
  char* window = bufferFor(static_cast<std::size_t>(end - windowStart));
  const auto windowSize = read(fd, windowStart, end, window);
  if (!windowSize) return std::nullopt;
  std::string_view body(window, *windowSize);

  FileState state;
  if (windowStart > 0) {
    // The first line in the window began before it.
    const auto* lineFeed = static_cast<const char*>(std::memchr(body.data(), '\n', body.size()));
    if (lineFeed == nullptr) return std::nullopt;
    const std::size_t kept = static_cast<std::size_t>(lineFeed - body.data()) + 1;
    state.consumed = windowStart + kept;
    const std::size_t checkStart = kept > kCheckSize ? kept - kCheckSize : 0;
    state.check.assign(body.data() + checkStart, kept - checkStart);
    body.remove_prefix(kept);
  }
  char head[kHeadSize];
  const auto headSize = read(fd, 0, std::min<std::uint64_t>(end, kHeadSize), head);
  if (headSize) state.head.assign(head, *headSize);
  state.size = end;
  state.mtime = mtime;
  state.inode = inode;
  state.entries = std::make_shared<std::vector<UsageEntry>>();
  ingest(body, state.consumed, state, iso);
  return state;
}

std::optional<std::size_t> UsageLogCache::read(int fd, std::uint64_t from, std::uint64_t to, char* destination) {
  if (to < from || from > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return std::nullopt;
  const auto wanted = static_cast<std::size_t>(to - from);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t count = ::pread(fd, destination + got, wanted - got, static_cast<off_t>(from + got));
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) break;  // the file ended earlier
    got += static_cast<std::size_t>(count);
  }
  if (wanted > 0 && got == 0) return std::nullopt;
  bytesRead_ += got;
  return got;
}

std::optional<std::string_view> UsageLogCache::readAppended(int fd, const FileState& state, std::uint64_t size) {
  const std::size_t checkSize = state.check.size();
  if (state.size < state.consumed || state.consumed < checkSize) return std::nullopt;
  const std::uint64_t from = state.consumed - checkSize;
  char* bytes = bufferFor(static_cast<std::size_t>(size - from));
  const auto got = read(fd, from, size, bytes);
  if (!got || *got < checkSize || std::memcmp(bytes, state.check.data(), checkSize) != 0) return std::nullopt;
  return std::string_view(bytes + checkSize, *got - checkSize);
}

void UsageLogCache::ingest(std::string_view bytes, std::uint64_t offset, FileState& state, const ISOParser& iso) {
  // Only lines holding the usage key matter, so the search runs key-first: bytes between two
  // keys are looked at once, and a line's bounds are found only around a key.
  const char* const first = bytes.data();
  const char* const last = first + bytes.size();
  const char* position = first;
  const char* lastLineFeed = nullptr;
  std::vector<UsageEntry>* entries = nullptr;
  while (position < last) {
    const char* key = findUsageKey(position, last);
    if (key == nullptr) {
      const auto* lineFeed = static_cast<const char*>(::memrchr(position, '\n', static_cast<std::size_t>(last - position)));
      if (lineFeed != nullptr) lastLineFeed = lineFeed;
      if (lineFeed == nullptr || lineFeed + 1 < last) state.fragmentEntry.reset();  // an unterminated tail without the key
      break;
    }
    const char* lineStart = position;
    if (const auto* lineFeed = static_cast<const char*>(::memrchr(position, '\n', static_cast<std::size_t>(key - position)))) {
      lastLineFeed = lineFeed;
      lineStart = lineFeed + 1;
    }
    const auto* lineEnd = static_cast<const char*>(std::memchr(key, '\n', static_cast<std::size_t>(last - key)));
    if (lineEnd == nullptr) {
      state.fragmentEntry = parseUsageLine(std::string_view(lineStart, static_cast<std::size_t>(last - lineStart)), iso);
      break;
    }
    if (auto entry = parseUsageLine(std::string_view(lineStart, static_cast<std::size_t>(lineEnd - lineStart)), iso)) {
      if (entries == nullptr) entries = &mutableEntries(state);
      state.offsets.push_back(offset + static_cast<std::uint64_t>(lineStart - first));
      entries->push_back(std::move(*entry));
    }
    lastLineFeed = lineEnd;
    position = lineEnd + 1;
  }
  if (lastLineFeed == nullptr) return;
  const std::size_t kept = static_cast<std::size_t>(lastLineFeed - first) + 1;
  state.consumed = offset + kept;
  const std::size_t checkStart = kept > kCheckSize ? kept - kCheckSize : 0;
  state.check.assign(first + checkStart, kept - checkStart);
}

void UsageLogCache::trimToWindow(FileState& state, std::uint64_t windowStart) {
  if (windowStart == 0) return;
  // Lines that start at or before the window start are outside the window.
  const auto keepFrom = std::upper_bound(state.offsets.begin(), state.offsets.end(), windowStart);
  const auto dropped = keepFrom - state.offsets.begin();
  if (dropped == 0) return;
  state.offsets.erase(state.offsets.begin(), keepFrom);
  if (state.entries.use_count() > 1) {
    state.entries = std::make_shared<std::vector<UsageEntry>>(state.entries->begin() + dropped, state.entries->end());
    return;
  }
  std::atomic_thread_fence(std::memory_order_acquire);
  state.entries->erase(state.entries->begin(), state.entries->begin() + dropped);
}

std::vector<UsageEntry>& UsageLogCache::mutableEntries(FileState& state) {
  if (!state.entries) {
    state.entries = std::make_shared<std::vector<UsageEntry>>();
  } else if (state.entries.use_count() > 1) {
    // A caller still holds the list we handed out; it must not change under it.
    state.entries = std::make_shared<std::vector<UsageEntry>>(*state.entries);
  } else {
    // Pairs with the release of the last outside holder, whose reads are then finished.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *state.entries;
}

char* UsageLogCache::bufferFor(std::size_t size) {
  if (size > bufferCapacity_) {
    const std::size_t capacity = std::max(size, bufferCapacity_ + bufferCapacity_ / 2);
    buffer_.reset(new char[capacity]);
    bufferCapacity_ = capacity;
  }
  return buffer_.get();
}

}  // namespace usage
