#pragma once

#include <optional>
#include <string>
#include <vector>

// What a click on a Notes status button opens: the list, or the pinned note straight away.
struct NotesDropdownTarget {
  enum class Kind { list, note };
  Kind kind = Kind::list;
  // The note to open; empty for the list.
  std::string noteID{};

  static NotesDropdownTarget list() { return {}; }
  static NotesDropdownTarget note(std::string id) { return {Kind::note, std::move(id)}; }
  bool operator==(const NotesDropdownTarget&) const = default;
};

// The pinned note unless there is none, or the loaded list shows it is gone. Before the first
// list read the pinned id is trusted, so the note opens without waiting for Notes.
[[nodiscard]] NotesDropdownTarget notesDropdownTarget(const std::optional<std::string>& pinnedID,
                                                      const std::vector<std::string>& cachedIDs, bool cacheLoaded);
