#pragma once

#include <string>

// One note offered in a picker: its identifier and title.
struct NotePick {
  std::string id;
  std::string title;

  bool operator==(const NotePick&) const = default;
};
