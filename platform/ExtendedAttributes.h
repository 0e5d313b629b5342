#pragma once

#include "platform/Files.h"

#include <expected>
#include <string>
#include <string_view>

namespace platform::Files {

// Extended attributes in the user's namespace of the file system (names get the "user."
// prefix here); the value is raw bytes. Links are followed.
[[nodiscard]] std::expected<void, FileError> setExtendedAttribute(const std::string& path, std::string_view name,
                                                                 std::string_view bytes);
[[nodiscard]] std::expected<std::string, FileError> extendedAttribute(const std::string& path, std::string_view name);

}  // namespace platform::Files
