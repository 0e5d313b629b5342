#pragma once

#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardSnippetSummary.h"
#include "clipboard/ClipboardSortMode.h"
#include "platform/Time.h"
#include "platform/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The clipboard history: entries newest-created first, kept in clipboard_history.json in the
// data folder with pictures in clipboard_images/. Every change is saved at once; the caps
// apply to ordinary entries when a copy is recorded. Main thread only.
class ClipboardHistoryStore {
 public:
  // Loads the history file; an unreadable one leaves the history empty and is set aside
  // before the first save replaces it.
  explicit ClipboardHistoryStore(int maxItems);

  const std::vector<ClipboardEntry>& entries() const { return entries_; }
  int maxItems() const { return maxItems_; }
  // Called after every save, whether or not the write worked.
  std::function<void()> onChange;
  // Counts the changes: every change saves, and every save counts one.
  std::uint64_t revision() const { return revision_; }

  // A copy counts up an entry of the same content (canonically equal text, the same set of
  // paths, the same picture bytes) or makes a new one at the front; then caps and save.
  void record(const std::string& text, platform::Date at, const std::optional<std::string>& sourceBundleID);
  void recordFiles(const std::vector<std::string>& paths, platform::Date at,
                   const std::optional<std::string>& sourceBundleID);
  // A picture that cannot be written is not recorded at all.
  void recordImage(std::string_view pngBytes, const std::optional<std::string>& pixelSize, platform::Date at,
                   const std::optional<std::string>& sourceBundleID);

  void togglePin(const platform::Uuid& id);
  void toggleSnippet(const platform::Uuid& id);
  // Removes the entry and its picture file.
  void deleteEntry(const platform::Uuid& id);
  // Removes every entry that is neither pinned nor a snippet, with its picture.
  void clearUnpinned();
  // The snippet's id; none for a blank text.
  std::optional<platform::Uuid> addSnippet(const std::string& text, platform::Date at);
  // Sets (moving it off any other entry) or clears the keyword. False for an unknown id and
  // for a refused keyword; true for a keyword set or a request to clear.
  bool setKeyword(const std::optional<std::string>& keyword, const platform::Uuid& id);

  // Where the entry's picture lives; none unless it is a picture whose file name is a single
  // path component. The file need not exist.
  std::optional<std::string> imageURL(const ClipboardEntry& entry) const;

  std::vector<ClipboardSnippetSummary> snippetSummaries() const;
  // The entries matching the trimmed query (no case, no diacritics), in display order; without
  // a mode, the one in the settings.
  std::vector<ClipboardEntry> displayEntries(const std::optional<std::string>& query,
                                             std::optional<ClipboardSortMode> sortMode) const;
  // The same list as places in `entries()`, without copying an entry.
  std::vector<std::size_t> displayOrder(const std::optional<std::string>& query,
                                        std::optional<ClipboardSortMode> sortMode) const;

  // The history file and every item in the picture folder, in bytes.
  static std::int64_t diskUsageBytes();
  static std::string baseDir();
  static std::string historyFilePath();
  static std::string imagesFolder();

  ClipboardHistoryStore(const ClipboardHistoryStore&) = delete;
  ClipboardHistoryStore& operator=(const ClipboardHistoryStore&) = delete;

 private:
  void load();
  void save();
  void trimToCap();
  // Drops the ordinary entries not in `kept`, their picture files first.
  void dropOrdinaryExcept(const std::vector<platform::Uuid>& kept);
  std::int64_t byteSize(const ClipboardEntry& entry) const;
  // Removes the picture files of the entries `goes` picks; only files with the names the store
  // gives, in a picture folder that passes the private-folder check.
  void removeImageFilesOf(const std::function<bool(const ClipboardEntry&)>& goes) const;
  // At load: the store's own picture files that no entry names.
  void pruneOrphanImageFiles() const;
  ClipboardEntry* entryWithID(const platform::Uuid& id);
  void countRepeat(ClipboardEntry& entry, platform::Date at);
  ClipboardEntry newEntry(ClipboardKind kind, platform::Date at, const std::optional<std::string>& sourceBundleID) const;

  std::vector<ClipboardEntry> entries_;
  int maxItems_;
  // The file on disk could not be read; it is moved aside before anything replaces it.
  bool unreadableFileOnDisk_ = false;
  // Two loaded entries share an id (new ids are never repeated).
  bool idsRepeat_ = false;
  std::uint64_t revision_ = 0;
};
