#pragma once

#include <string>

// One row of every note list.
struct NotesRow {
  std::string id{};
  // Never empty.
  std::string title{};
  // The one line shown under the title.
  std::string preview{};
  bool locked = false;

  bool operator==(const NotesRow&) const = default;
};
