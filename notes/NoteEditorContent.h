#pragma once

#include "notes/NoteRichRun.h"
#include "platform/AttributedText.h"

#include <optional>
#include <string>

// A loaded note as the editor screen takes it. Exactly one of four forms: empty (locked or
// unreadable), read-only (`rich`, with `appendable` telling whether a line may be added),
// plain editing (`editableText`) or styled editing (`richEditable` with its `richRuns`).
struct NoteEditorContent {
  // The body drawn for reading; only for a note not editable here.
  std::optional<platform::AttributedString> rich{};
  // The text in line-end normal form, only when it can be edited as plain text.
  std::optional<std::string> editableText{};
  // The note's plain text as read, in line-end normal form; "" in the empty form.
  std::string originalText{};
  bool appendable = false;
  // The styled text of `richRuns`, present exactly when they are.
  std::optional<platform::AttributedString> richEditable{};
  std::optional<NoteRichLines> richRuns{};
};
