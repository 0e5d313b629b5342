#include "platform/sim/FolderListing.h"

#include <unicode/locid.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace sim::FolderListing {
namespace {

// Names are read in chunks; while the folder is still being read a second thread makes the
// sort keys of the chunks read so far, so a folder of 100,000 entries opens in well under the
// tenth of a second a user waits for it.
constexpr std::size_t kChunk = 4096;

// The collation the panels sort by: the user's language, letter case set aside, digits read
// as numbers. The POSIX locale would order every capital before every small letter; the root
// order stands in for it.
class Collation {
 public:
  Collation() {
    const icu::Locale& current = icu::Locale::getDefault();
    const bool posix = std::string_view(current.getVariant()) == "POSIX" || std::string_view(current.getLanguage()).empty();
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(posix ? "" : current.getName(), &status);
    if (U_FAILURE(status) && collator_) {
      ucol_close(collator_);
      collator_ = nullptr;
    }
    if (!collator_) return;
    ucol_setStrength(collator_, UCOL_SECONDARY);
    ucol_setAttribute(collator_, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
  }
  ~Collation() {
    if (collator_) ucol_close(collator_);
  }
  Collation(const Collation&) = delete;
  Collation& operator=(const Collation&) = delete;

  // The name's sort key into `key`; its bytes themselves without a collator.
  void keyOf(const std::string& name, std::vector<std::uint8_t>& key) {
    std::int32_t made = 0;
    if (collator_) {
      text_.resize(name.size() + 1);
      std::int32_t length = 0;
      UErrorCode status = U_ZERO_ERROR;
      // Names not valid UTF-8 get the replacement character, so they still sort.
      u_strFromUTF8WithSub(text_.data(), static_cast<std::int32_t>(text_.size()), &length, name.data(),
                           static_cast<std::int32_t>(name.size()), 0xFFFD, nullptr, &status);
      if (U_SUCCESS(status)) {
        key.resize(key.capacity() < 128 ? 128 : key.capacity());
        made = ucol_getSortKey(collator_, text_.data(), length, key.data(), static_cast<std::int32_t>(key.size()));
        if (made > static_cast<std::int32_t>(key.size())) {
          key.resize(static_cast<std::size_t>(made));
          made = ucol_getSortKey(collator_, text_.data(), length, key.data(), made);
        }
      }
    }
    if (made <= 0) {
      key.assign(name.begin(), name.end());
      return;
    }
    key.resize(static_cast<std::size_t>(made));
  }

 private:
  UCollator* collator_ = nullptr;
  std::vector<UChar> text_;
};

// One name's sort key, kept in an arena; its first sixteen bytes inline, so most comparisons
// never leave the array.
struct Keyed {
  std::uint64_t head = 0;
  std::uint64_t next = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t chunk = 0;
  std::uint32_t index = 0;  // within the chunk
};

struct KeyedNames {
  std::vector<Keyed> keys;
  std::vector<std::uint8_t> bytes;
};

// What the reader hands to the key maker: the chunks read so far, each whole.
class Chunks {
 public:
  // Called by the reader alone.
  std::vector<Entry>& filling() { return filling_; }
  void handOver(bool last) {
    std::lock_guard guard(lock_);
    if (!filling_.empty()) {
      chunks_.push_back(std::make_unique<std::vector<Entry>>(std::move(filling_)));
      filling_ = {};
      filling_.reserve(kChunk);
    }
    finished_ = finished_ || last;
    ready_.notify_all();
  }
  // The next chunk no thread has taken, waiting for the reader while it reads; -1 when none is
  // left. Its entries stay put: a chunk is never moved once handed over.
  int take() {
    std::unique_lock guard(lock_);
    ready_.wait(guard, [this] { return taken_ < chunks_.size() || finished_; });
    if (taken_ >= chunks_.size()) return -1;
    return static_cast<int>(taken_++);
  }
  const std::vector<Entry>& chunk(std::size_t at) {
    std::lock_guard guard(lock_);
    return *chunks_[at];
  }
  std::vector<std::unique_ptr<std::vector<Entry>>>& all() { return chunks_; }  // once no thread works

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::vector<std::unique_ptr<std::vector<Entry>>> chunks_;
  std::vector<Entry> filling_;
  std::size_t taken_ = 0;
  bool finished_ = false;
};

// Makes the keys of every chunk it can take.
void makeKeys(Chunks& chunks, KeyedNames& out) {
  Collation collation;
  std::vector<std::uint8_t> key;
  for (int at = chunks.take(); at >= 0; at = chunks.take()) {
    const std::vector<Entry>& entries = chunks.chunk(static_cast<std::size_t>(at));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      collation.keyOf(entries[i].name, key);
      Keyed keyed;
      keyed.offset = static_cast<std::uint32_t>(out.bytes.size());
      keyed.length = static_cast<std::uint32_t>(key.size());
      keyed.chunk = static_cast<std::uint32_t>(at);
      keyed.index = static_cast<std::uint32_t>(i);
      for (std::size_t b = 0; b < 16; ++b) {
        std::uint64_t& word = b < 8 ? keyed.head : keyed.next;
        word = (word << 8) | (b < key.size() ? key[b] : 0);
      }
      out.bytes.insert(out.bytes.end(), key.begin(), key.end());
      out.keys.push_back(keyed);
    }
  }
}

bool followsToFolder(const std::string& folder, const char* name) {
  struct stat info {};
  return ::stat(child(folder, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Reads the folder's visible entries into chunks; an error when it cannot be read at all.
std::optional<std::string> readInto(const std::string& folder, Chunks& chunks) {
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), &::closedir);
  if (!directory) return std::strerror(errno);
  bool any = false;
  chunks.filling().reserve(kChunk);
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(directory.get());
    if (!found) {
      if (errno != 0 && !any) return std::strerror(errno);
      return std::nullopt;
    }
    const std::string_view name(found->d_name);
    if (name.empty() || name.front() == '.') continue;
    // Links are followed, as the panels follow them; the entry's own type needs no look.
    bool directoryEntry = found->d_type == DT_DIR;
    if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) directoryEntry = followsToFolder(folder, found->d_name);
    chunks.filling().push_back(Entry{std::string(name), directoryEntry && !name.ends_with(".app")});
    any = true;
    if (chunks.filling().size() >= kChunk) chunks.handOver(false);
  }
}

}  // namespace

Listing list(const std::string& folder) {
  Listing listing;
  Chunks chunks;
  KeyedNames helped;
  std::thread helper;
  try {
    helper = std::thread([&] { makeKeys(chunks, helped); });
  } catch (const std::system_error&) {
    // No thread to be had: the keys are all made here once the folder is read.
  }
  listing.error = readInto(folder, chunks);
  chunks.handOver(true);
  KeyedNames all;
  makeKeys(chunks, all);
  if (helper.joinable()) helper.join();
  if (listing.error) return listing;

  const auto shift = static_cast<std::uint32_t>(all.bytes.size());
  for (Keyed& keyed : helped.keys) keyed.offset += shift;
  all.bytes.insert(all.bytes.end(), helped.bytes.begin(), helped.bytes.end());
  all.keys.insert(all.keys.end(), helped.keys.begin(), helped.keys.end());
  auto& read = chunks.all();
  const std::uint8_t* bytes = all.bytes.data();
  const auto nameOf = [&read](const Keyed& keyed) -> const std::string& { return (*read[keyed.chunk])[keyed.index].name; };
  // Names that collate alike are ordered by their bytes.
  std::ranges::sort(all.keys, [&](const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    const int order = std::memcmp(bytes + a.offset, bytes + b.offset, std::min(a.length, b.length));
    if (order != 0) return order < 0;
    if (a.length != b.length) return a.length < b.length;
    return nameOf(a) < nameOf(b);
  });
  listing.entries.reserve(all.keys.size());
  for (const Keyed& keyed : all.keys) listing.entries.push_back(std::move((*read[keyed.chunk])[keyed.index]));
  return listing;
}

std::string standardised(const std::string& path) {
  const std::string normal = std::filesystem::path(path).lexically_normal().string();
  if (normal.size() > 1 && normal.ends_with('/')) return standardised(normal.substr(0, normal.size() - 1));
  return normal.empty() ? "/" : normal;
}

std::string enclosingFolder(const std::string& path) {
  const std::string clean = standardised(path);
  const auto slash = clean.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return clean.substr(0, slash);
}

std::string child(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace sim::FolderListing
