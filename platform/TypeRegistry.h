#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The system's table of media types and file-name extensions (/etc/mime.types).
namespace TypeRegistry {
// The first extension the table lists for a MIME type ("application/pdf" -> "pdf"), compared
// without letter case and parameters; none when the table has no extension for it.
std::optional<std::string> preferredExtension(std::string_view mimeType);
// The MIME type the table gives a file name's extension (without letter case);
// "application/octet-stream" when it has none or the table does not know it.
std::string mimeType(std::string_view filename);
}  // namespace TypeRegistry

}  // namespace platform
