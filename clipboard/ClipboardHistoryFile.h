#pragma once

#include "clipboard/ClipboardEntry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The coding of clipboard_history.json: one compact object {"entries":[…]} in storage order.
// Ids are written upper case and read in either case; dates are seconds since 2001; the
// optional fields are written only when present.
namespace ClipboardHistoryFile {
// Nothing only when a date is not a finite number.
std::optional<std::string> encode(const std::vector<ClipboardEntry>& entries);
// Nothing when the bytes are not such a file: not JSON, no "entries", a member of the wrong
// type or a "kind" that names no kind. Missing members (and JSON null) take their defaults.
std::optional<std::vector<ClipboardEntry>> decode(std::string_view bytes);
}  // namespace ClipboardHistoryFile

// Names of picture files come from the history file, so they are checked before they become
// paths: only a single path component names a file inside the picture folder.
namespace ClipboardFileNameLogic {
bool isSingleComponent(std::string_view name);
}  // namespace ClipboardFileNameLogic
