#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A stable fingerprint of the wallpaper store: key order and dates play no part.
namespace WallpaperStoreSignature {

// 64 lower-case hex digits of SHA-256 over the canonical text; none when the bytes are no property list.
[[nodiscard]] std::optional<std::string> signature(std::span<const std::uint8_t> bytes);
// The canonical text the signature hashes.
[[nodiscard]] std::optional<std::string> canonicalText(std::span<const std::uint8_t> bytes);

}  // namespace WallpaperStoreSignature
