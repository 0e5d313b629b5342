#pragma once

#include "platform/Files.h"

#include <expected>
#include <functional>
#include <string>

namespace platform {

// The one rule for keeping a store that could not be read before anything replaces it: it
// moves to "<name>.unreadable", or, when that is taken, to the first free of
// "<name>.unreadable.2", "<name>.unreadable.3", … An older copy is never replaced.
namespace SetAside {
// The first free name in that sequence, by `isTaken`; for stores kept under keys rather than files.
std::string freeName(const std::string& name, const std::function<bool(const std::string&)>& isTaken);
// Moves the file (or whatever sits at `path`) to the first free name beside it and answers
// that name. A missing file fails with ENOENT; nothing is moved when this fails.
[[nodiscard]] std::expected<std::string, FileError> file(const std::string& path);
}  // namespace SetAside

}  // namespace platform
