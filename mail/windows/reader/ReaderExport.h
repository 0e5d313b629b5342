#pragma once

#include "mail/windows/reader/ReaderHeaderRow.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

namespace ReaderExport {

inline constexpr std::size_t kMaxFilenameCharacters = 80;

// A file name built from a subject: no path or shell-hostile characters, no controls, single
// spaces, at most 80 characters, no leading dots; `fallback` (unchanged) when nothing is left.
std::string safeFilename(std::string_view name, std::string_view fallback);
// The same for an attachment's name, keeping its extension. Always one path component:
// never "", "." or "..", never holding "/" or NUL.
std::string safeAttachmentName(std::string_view name);
// "Subject: ...", the header rows, an empty line and the trimmed body (or a note that the
// message has no plain-text part), joined by line feeds.
std::string plainText(std::string_view subject, const std::vector<ReaderHeaderRow>& rows,
                      const std::optional<std::string>& body);

}  // namespace ReaderExport
}  // namespace mail
