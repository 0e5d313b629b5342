#include "clipboard/ClipboardHistoryStore.h"

#include "app/AppSettings.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "clipboard/ClipboardEviction.h"
#include "clipboard/ClipboardHistoryFile.h"
#include "clipboard/ClipboardSort.h"
#include "expansion/TextExpansion.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/SetAside.h"
#include "platform/SystemLog.h"
#include "platform/posix/Sha256.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace Files = platform::Files;

namespace {

const platform::SystemLog& log() {
  static const platform::SystemLog* shared = new platform::SystemLog(platform::kLogSubsystem, "clipboard");
  return *shared;
}

// The history holds whatever the user copied; a generous cap still refuses a runaway file.
constexpr std::size_t kHistoryReadCap = std::size_t{1} << 30;

// Ids are random, so any of their bits spread well.
struct UuidHash {
  std::size_t operator()(const platform::Uuid& id) const {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, id.bytes().data(), sizeof high);
    std::memcpy(&low, id.bytes().data() + sizeof high, sizeof low);
    return static_cast<std::size_t>(high ^ (low * 0x9E3779B97F4A7C15ull));
  }
};

using platform::PrivateFolder::Creation;

// The names the store gives pictures: a fresh id in its upper-case text form, then ".png".
// Nothing else in the picture folder is the store's to remove.
bool isOwnPictureName(std::string_view name) {
  constexpr std::string_view kExtension = ".png";
  if (!name.ends_with(kExtension)) return false;
  const std::string_view stem = name.substr(0, name.size() - kExtension.size());
  const auto id = platform::Uuid::fromString(stem);
  return id && id->uuidString() == stem;
}

// The picture folder lies inside the data folder: both must pass.
bool picturesFolderUsable(Creation creation) {
  return platform::PrivateFolder::dataFolderUsable(creation) &&
         platform::PrivateFolder::usable(ClipboardHistoryStore::imagesFolder(), creation, log(), "clipboard pictures",
                                         "pictures are neither recorded nor removed")
             .has_value();
}

}  // namespace

ClipboardHistoryStore::ClipboardHistoryStore(int maxItems) : maxItems_(maxItems) { load(); }

std::string ClipboardHistoryStore::baseDir() { return platform::Paths::dataFolder(); }
std::string ClipboardHistoryStore::historyFilePath() { return platform::Paths::join(baseDir(), "clipboard_history.json"); }
std::string ClipboardHistoryStore::imagesFolder() { return platform::Paths::join(baseDir(), "clipboard_images"); }

void ClipboardHistoryStore::load() {
  if (const auto folder = platform::PrivateFolder::dataFolderUsable(Creation::never); !folder) {
    // Nothing is read from a refused folder; should it come good later, the file there is set
    // aside rather than replaced by what was kept in memory.
    unreadableFileOnDisk_ = folder.error() != platform::FolderRefusal::missing;
    return;
  }
  auto bytes = Files::read(historyFilePath(), kHistoryReadCap);
  if (!bytes) {
    unreadableFileOnDisk_ = bytes.error().code != ENOENT;
    return;
  }
  auto decoded = ClipboardHistoryFile::decode(*bytes);
  if (!decoded) {
    unreadableFileOnDisk_ = true;
    return;
  }
  entries_ = std::move(*decoded);
  std::unordered_set<platform::Uuid, UuidHash> seen;
  seen.reserve(entries_.size());
  idsRepeat_ = !std::ranges::all_of(entries_, [&](const ClipboardEntry& entry) { return seen.insert(entry.id).second; });
  pruneOrphanImageFiles();
}

void ClipboardHistoryStore::save() {
  bool mayWrite = platform::PrivateFolder::dataFolderUsable(Creation::ifMissing).has_value();
  if (mayWrite && unreadableFileOnDisk_) {
    auto aside = platform::SetAside::file(historyFilePath());
    if (aside) {
      log().notice("set the unreadable clipboard history aside as " + *aside);
      unreadableFileOnDisk_ = false;
    } else if (aside.error().code == ENOENT) {
      unreadableFileOnDisk_ = false;
    } else {
      log().error("could not set the unreadable clipboard history aside; not overwriting it: " + aside.error().message);
      mayWrite = false;
    }
  }
  const auto bytes = mayWrite ? ClipboardHistoryFile::encode(entries_) : std::nullopt;
  if (bytes) {
    if (auto written = Files::writeAtomically(historyFilePath(), *bytes, Files::kPrivateFile); !written) {
      log().error("could not save the clipboard history: " + written.error().message);
    }
  }
  ++revision_;
  if (onChange) onChange();
}

ClipboardEntry* ClipboardHistoryStore::entryWithID(const platform::Uuid& id) {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const ClipboardEntry& e) { return e.id == id; });
  return found == entries_.end() ? nullptr : &*found;
}

void ClipboardHistoryStore::countRepeat(ClipboardEntry& entry, platform::Date at) {
  entry.copiedAt = at;
  if (entry.numberOfCopies < std::numeric_limits<std::int64_t>::max()) ++entry.numberOfCopies;
}

ClipboardEntry ClipboardHistoryStore::newEntry(ClipboardKind kind, platform::Date at,
                                               const std::optional<std::string>& sourceBundleID) const {
  ClipboardEntry entry;
  entry.id = platform::Uuid::random();
  entry.kind = kind;
  entry.copiedAt = at;
  entry.firstCopiedAt = at;
  entry.sourceBundleID = sourceBundleID;
  return entry;
}

void ClipboardHistoryStore::record(const std::string& text, platform::Date at,
                                   const std::optional<std::string>& sourceBundleID) {
  const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const ClipboardEntry& e) {
    return e.kind == ClipboardKind::text && UnicodeText::canonicallyEqual(e.text, text);
  });
  if (same != entries_.end()) {
    countRepeat(*same, at);
  } else {
    ClipboardEntry entry = newEntry(ClipboardKind::text, at, sourceBundleID);
    entry.text = text;
    entries_.insert(entries_.begin(), std::move(entry));
  }
  trimToCap();
  save();
}

void ClipboardHistoryStore::recordFiles(const std::vector<std::string>& paths, platform::Date at,
                                        const std::optional<std::string>& sourceBundleID) {
  // Paths compare as texts do: canonically equivalent forms are the same path.
  const auto pathSet = [](const std::vector<std::string>& list) {
    std::set<std::string> out;
    for (const auto& path : list) out.insert(UnicodeText::isAscii(path) ? path : UnicodeText::nfc(path));
    return out;
  };
  const std::set<std::string> wanted = pathSet(paths);
  const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const ClipboardEntry& e) {
    return e.kind == ClipboardKind::files && pathSet(e.paths) == wanted;
  });
  if (same != entries_.end()) {
    countRepeat(*same, at);
  } else {
    ClipboardEntry entry = newEntry(ClipboardKind::files, at, sourceBundleID);
    entry.paths = paths;
    entries_.insert(entries_.begin(), std::move(entry));
  }
  trimToCap();
  save();
}

void ClipboardHistoryStore::recordImage(std::string_view pngBytes, const std::optional<std::string>& pixelSize,
                                        platform::Date at, const std::optional<std::string>& sourceBundleID) {
  const std::string hash = posix::sha256Hex(pngBytes);
  const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const ClipboardEntry& e) {
    return e.kind == ClipboardKind::image && e.imageHash == hash;
  });
  if (same != entries_.end()) {
    countRepeat(*same, at);
  } else {
    if (!picturesFolderUsable(Creation::ifMissing)) return;
    const std::string name = platform::Uuid::random().uuidString() + ".png";
    if (!Files::writeAtomically(platform::Paths::join(imagesFolder(), name), pngBytes, Files::kPrivateFile)) return;
    ClipboardEntry entry = newEntry(ClipboardKind::image, at, sourceBundleID);
    entry.imageFileName = name;
    entry.imageHash = hash;
    entry.imagePixelSize = pixelSize;
    entries_.insert(entries_.begin(), std::move(entry));
  }
  trimToCap();
  save();
}

void ClipboardHistoryStore::togglePin(const platform::Uuid& id) {
  ClipboardEntry* entry = entryWithID(id);
  if (!entry) return;
  entry->pinned = !entry->pinned;
  save();
}

void ClipboardHistoryStore::toggleSnippet(const platform::Uuid& id) {
  ClipboardEntry* entry = entryWithID(id);
  if (!entry) return;
  entry->isSnippet = !entry->isSnippet;
  save();
}

void ClipboardHistoryStore::deleteEntry(const platform::Uuid& id) {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const ClipboardEntry& e) { return e.id == id; });
  if (found == entries_.end()) return;
  removeImageFilesOf([&](const ClipboardEntry& entry) { return &entry == &*found; });
  entries_.erase(found);
  save();
}

void ClipboardHistoryStore::clearUnpinned() {
  removeImageFilesOf([](const ClipboardEntry& entry) { return entry.isOrdinary(); });
  std::erase_if(entries_, [](const ClipboardEntry& e) { return e.isOrdinary(); });
  save();
}

std::optional<platform::Uuid> ClipboardHistoryStore::addSnippet(const std::string& text, platform::Date at) {
  if (TextTrim::whitespaceAndNewlines(text).empty()) return std::nullopt;
  const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const ClipboardEntry& e) {
    return e.kind == ClipboardKind::text && UnicodeText::canonicallyEqual(e.text, text);
  });
  if (same != entries_.end()) {
    same->isSnippet = true;
    same->copiedAt = at;
    const platform::Uuid id = same->id;
    save();
    return id;
  }
  ClipboardEntry entry = newEntry(ClipboardKind::text, at, std::nullopt);
  entry.text = text;
  entry.isSnippet = true;
  const platform::Uuid id = entry.id;
  entries_.insert(entries_.begin(), std::move(entry));
  save();
  return id;
}

bool ClipboardHistoryStore::setKeyword(const std::optional<std::string>& keyword, const platform::Uuid& id) {
  ClipboardEntry* entry = entryWithID(id);
  if (!entry) return false;
  const std::string given = keyword.value_or(std::string());
  auto normalized = TextExpansion::normalizedKeyword(given);
  if (normalized) {
    for (ClipboardEntry& other : entries_) {
      if (&other != entry && other.keyword && UnicodeText::canonicallyEqual(*other.keyword, *normalized)) {
        other.keyword.reset();
      }
    }
    entry->keyword = std::move(normalized);
    save();
    return true;
  }
  entry->keyword.reset();
  save();
  return TextTrim::whitespaceAndNewlines(given).empty();
}

std::optional<std::string> ClipboardHistoryStore::imageURL(const ClipboardEntry& entry) const {
  if (entry.kind != ClipboardKind::image || !entry.imageFileName) return std::nullopt;
  if (!ClipboardFileNameLogic::isSingleComponent(*entry.imageFileName)) return std::nullopt;
  return platform::Paths::join(imagesFolder(), *entry.imageFileName);
}

void ClipboardHistoryStore::removeImageFilesOf(const std::function<bool(const ClipboardEntry&)>& goes) const {
  std::set<std::string, std::less<>> names;
  for (const ClipboardEntry& entry : entries_) {
    if (goes(entry) && imageURL(entry)) names.insert(*entry.imageFileName);
  }
  if (names.empty() || !picturesFolderUsable(Creation::never)) return;
  (void)platform::PrivateFolder::removeOwnFiles(
      imagesFolder(), [&](std::string_view name) { return isOwnPictureName(name) && names.contains(name); });
}

void ClipboardHistoryStore::pruneOrphanImageFiles() const {
  if (!picturesFolderUsable(Creation::never)) return;
  std::set<std::string, std::less<>> named;
  for (const ClipboardEntry& entry : entries_) {
    if (entry.imageFileName) named.insert(*entry.imageFileName);
  }
  (void)platform::PrivateFolder::removeOwnFiles(
      imagesFolder(), [&](std::string_view name) { return isOwnPictureName(name) && !named.contains(name); });
}

std::int64_t ClipboardHistoryStore::byteSize(const ClipboardEntry& entry) const {
  switch (entry.kind) {
    case ClipboardKind::text: return static_cast<std::int64_t>(entry.text.size());
    case ClipboardKind::image: {
      const auto path = imageURL(entry);
      const auto size = path ? Files::size(*path) : std::nullopt;
      return size ? static_cast<std::int64_t>(*size) : 0;
    }
    case ClipboardKind::files: return clipboardPathsByteSize(entry.paths);
  }
  return 0;
}

void ClipboardHistoryStore::dropOrdinaryExcept(const std::vector<platform::Uuid>& keptList) {
  const std::set<platform::Uuid> kept(keptList.begin(), keptList.end());
  const auto goes = [&](const ClipboardEntry& e) { return e.isOrdinary() && !kept.contains(e.id); };
  removeImageFilesOf(goes);
  std::erase_if(entries_, goes);
}

void ClipboardHistoryStore::trimToCap() {
  auto ranked = ClipboardEvictionLogic::ordinaryNewestFirst(entries_);
  if (maxItems_ >= 0 && static_cast<std::size_t>(maxItems_) < ranked.size()) {
    std::vector<platform::Uuid> kept;
    for (std::size_t i = 0; i < static_cast<std::size_t>(maxItems_); ++i) kept.push_back(entries_[ranked[i]].id);
    dropOrdinaryExcept(kept);
  }
  const std::int64_t maxBytes = ClipboardEvictionLogic::byteCap(AppSettings::shared().clipboardMaxMB());
  if (maxBytes <= 0) return;
  ranked = ClipboardEvictionLogic::ordinaryNewestFirst(entries_);
  std::vector<std::pair<platform::Uuid, std::int64_t>> sized;
  sized.reserve(ranked.size());
  for (const std::size_t index : ranked) sized.emplace_back(entries_[index].id, byteSize(entries_[index]));
  const auto kept = clipboardKeepWithinByteCap(sized, maxBytes);
  dropOrdinaryExcept(std::vector<platform::Uuid>(kept.begin(), kept.end()));
}

std::vector<ClipboardSnippetSummary> ClipboardHistoryStore::snippetSummaries() const {
  std::vector<ClipboardSnippetSummary> out;
  for (const ClipboardEntry& entry : entries_) {
    if (entry.isSnippet && entry.kind == ClipboardKind::text) out.push_back({entry.id, entry.text, entry.keyword});
  }
  return out;
}

std::vector<std::size_t> ClipboardHistoryStore::displayOrder(const std::optional<std::string>& query,
                                                             std::optional<ClipboardSortMode> sortMode) const {
  const ClipboardSortMode mode = sortMode.value_or(AppSettings::shared().clipboardSortMode());
  const std::string trimmed = TextTrim::whitespaceAndNewlines(query.value_or(std::string()));
  const std::string foldedQuery = trimmed.empty() ? std::string() : ClipboardSearchLogic::folded(trimmed);
  // Items are ordered by their place among the kept; `shownAs` names the entry each one shows.
  std::vector<ClipboardSortItem<std::size_t>> items;
  std::vector<std::size_t> shownAs;
  items.reserve(entries_.size());
  shownAs.reserve(entries_.size());
  // Only a hand-edited file repeats an id; then the first kept entry stands for every repeat.
  std::unordered_map<platform::Uuid, std::size_t, UuidHash> firstKept;
  if (idsRepeat_) firstKept.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const ClipboardEntry& entry = entries_[i];
    if (!foldedQuery.empty() && !ClipboardSearchLogic::matches(entry, foldedQuery)) continue;
    shownAs.push_back(idsRepeat_ ? firstKept.emplace(entry.id, i).first->second : i);
    items.push_back({items.size(), entry.pinned, entry.isSnippet, entry.copiedAt, entry.firstCopiedAt, entry.numberOfCopies});
  }
  std::vector<std::size_t> order = clipboardOrdered(items, mode);
  for (std::size_t& item : order) item = shownAs[item];
  return order;
}

std::vector<ClipboardEntry> ClipboardHistoryStore::displayEntries(const std::optional<std::string>& query,
                                                                  std::optional<ClipboardSortMode> sortMode) const {
  const std::vector<std::size_t> order = displayOrder(query, sortMode);
  std::vector<ClipboardEntry> out;
  out.reserve(order.size());
  for (const std::size_t index : order) out.push_back(entries_[index]);
  return out;
}

std::int64_t ClipboardHistoryStore::diskUsageBytes() {
  if (!platform::PrivateFolder::dataFolderUsable(Creation::never)) return 0;
  std::int64_t total = Files::size(historyFilePath()).value_or(0);
  if (!picturesFolderUsable(Creation::never)) return total;
  const auto listed = Files::listFolder(imagesFolder());
  if (!listed) return total;
  for (const std::string& name : *listed) total += Files::size(platform::Paths::join(imagesFolder(), name)).value_or(0);
  return total;
}
