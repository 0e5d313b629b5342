#pragma once

#include "notes/NoteRichRun.h"

#include <optional>

namespace platform {
class AttributedString;
}

// Between note runs and the editor's attributed text. The strict conversion is for saving:
// anything a note cannot hold makes it fail. The lenient one is for pasting: what a note cannot
// hold is left out and reported. Main thread only.
namespace NotesRichText {

inline constexpr double kBodyPointSize = 14;
inline constexpr const char* kLinkColorHex = "#4C9AFF";

struct LenientResult {
  NoteRichLines lines;
  bool dropped = false;
};

// None when any stretch of the text has a style, paragraph style, size or attachment that a
// note run cannot express.
std::optional<NoteRichLines> richRuns(const platform::AttributedString& text);
// Never fails: what was left out sets `dropped`; link addresses are listed after the text.
LenientResult lenientRuns(const platform::AttributedString& text);
// The editor text of the runs: line breaks in the body font, runs in their styles, the
// label colour where a run has none.
platform::AttributedString attributedString(const NoteRichLines& lines);

}  // namespace NotesRichText
