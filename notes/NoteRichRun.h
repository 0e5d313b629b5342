#pragma once

#include <optional>
#include <string>
#include <vector>

// One styled stretch of note text. Its text never holds a line break.
struct NoteRichRun {
  std::string text{};
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  // "#" and six hexadecimal digits; none is the default text colour.
  std::optional<std::string> colorHex{};
  // CSS pixels; none is the body's default size.
  std::optional<int> sizePx{};

  bool operator==(const NoteRichRun&) const = default;
};

// A note's styled text: one list of runs per line; an empty line has no runs.
using NoteRichLines = std::vector<std::vector<NoteRichRun>>;
