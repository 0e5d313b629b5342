#pragma once

#include "notes/AppleNote.h"
#include "notes/NotesRow.h"

#include <string>
#include <string_view>
#include <vector>

// The rows of a note list: most recently modified first, ties by id, filtered by the search
// text without regard to case or accents.
[[nodiscard]] std::vector<NotesRow> appleNotesRows(const std::vector<AppleNote>& notes, std::string_view query);

// The list without the notes of that id, in the same order.
[[nodiscard]] std::vector<AppleNote> appleNotesRemoving(std::string_view id, const std::vector<AppleNote>& notes);

namespace Note {

// The first non-empty line after the title line, trimmed and cut to 80 characters and "…".
[[nodiscard]] std::string preview(std::string_view plaintext);

}  // namespace Note
