#pragma once

#include <span>
#include <string_view>

// The built-in bar-colour tables, in standard base64, cut into chunks (joined without separator).
namespace DodiRerCoverTables {
extern const std::span<const std::string_view> packedBase64Chunks;
}  // namespace DodiRerCoverTables
