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
}  // namespace TypeRegistry

}  // namespace platform
