#pragma once

#include <optional>
#include <string>
#include <vector>

enum class NoteListKind { ordered };

// The markup around one line's text, kept so a plain-text edit can rebuild the line's block.
struct NoteTitleTemplate {
  // Written between "<div>" and the line's text, for example "<h1>".
  std::string open{};
  // Written after the line's text.
  std::string close{};
  // The block ended with a line break just before its "</div>".
  bool hasBr = false;
  // Present for an item of an ordered list.
  std::optional<NoteListKind> list{};
  // A formatted line's whole block, written back unchanged while its text is unchanged.
  std::optional<std::string> verbatim{};
  // The decoded text of that formatted line.
  std::optional<std::string> verbatimText{};

  bool operator==(const NoteTitleTemplate&) const = default;
};

struct NoteEditableLine {
  // Absent for a plain line. (Called "template" elsewhere; that word is taken in C++.)
  std::optional<NoteTitleTemplate> lineTemplate{};
  // The line exactly as the note's plain text has it.
  std::string text{};

  bool operator==(const NoteEditableLine&) const = default;
};

// A note's lines in order, each with the markup needed to write it back.
struct NoteEditableShape {
  std::vector<NoteEditableLine> lines{};

  bool operator==(const NoteEditableShape&) const = default;
};
