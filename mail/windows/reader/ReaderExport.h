#pragma once

#include "mail/windows/reader/ReaderHeaderRow.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

namespace ReaderExport {

inline constexpr std::size_t kMaxFilenameCharacters = 80;
// A name the file system takes (255 bytes) with room for the ".tmp-XXXXXX" an atomic write
// puts after it while the file is written.
inline constexpr std::size_t kMaxFilenameBytes = 255 - 11;

// A file name built from a subject: no path or shell-hostile characters, no controls, single
// spaces, at most 80 characters and `kMaxFilenameBytes` bytes, cut between whole characters,
// no leading dots or blanks; `fallback` (unchanged) when nothing is left.
std::string safeFilename(std::string_view name, std::string_view fallback);
// A safe name `stem` (from the two functions here) with "." and `extension` after it, the stem
// cut between whole characters so that the whole stays within `kMaxFilenameBytes`.
std::string withExtension(std::string_view stem, std::string_view extension);
// The same for an attachment's name, keeping its extension, the whole within
// `kMaxFilenameBytes`. Always one path component: never "", "." or "..", never holding "/" or
// NUL.
std::string safeAttachmentName(std::string_view name);
// "Subject: ...", the header rows, an empty line and the trimmed body (or a note that the
// message has no plain-text part), joined by line feeds.
std::string plainText(std::string_view subject, const std::vector<ReaderHeaderRow>& rows,
                      const std::optional<std::string>& body);

}  // namespace ReaderExport
}  // namespace mail
