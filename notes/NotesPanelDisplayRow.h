#pragma once

#include <optional>
#include <string>

// One listed note of the notes keyboard panel, in list order.
struct NotesPanelDisplayRow {
  std::string id;
  std::string title;
  std::string preview;
  bool locked = false;
  // 1 to 9 for the first nine rows.
  std::optional<int> shortcut;

  friend bool operator==(const NotesPanelDisplayRow&, const NotesPanelDisplayRow&) = default;
};
