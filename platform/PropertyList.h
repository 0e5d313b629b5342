#pragma once

#include "platform/Value.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace platform {

// Binary and XML property lists, read into and written from `Value`. Every property list from
// outside goes through `isWithinLimits` before the parser sees it: the parser and its free
// recurse once per level, so a deep list would overflow the stack inside them.
namespace PropertyList {
inline constexpr std::size_t kMaxBytes = 16u * 1024 * 1024;
inline constexpr int kMaxDepth = Value::kMaxDepth;
// Nodes a binary list may expand to: one object referred to many times is built many times.
inline constexpr std::uint64_t kMaxNodes = 1u << 20;

enum class Format { xml, binary };

enum class Error {
  tooLarge,      // more than kMaxBytes, or a binary list that expands to more than kMaxNodes
  tooDeep,       // arrays or dictionaries nested deeper than kMaxDepth, or a binary list that refers back into itself
  notAPropertyList,
  unsupported,   // a kind Value cannot hold (or a string with a NUL, which the writer cannot keep)
};
std::string description(Error error);

// The size caps and an iterative nesting scan of the XML text or the binary object table.
// Says nothing else about whether the bytes parse.
[[nodiscard]] std::expected<void, Error> isWithinLimits(std::span<const std::uint8_t> bytes);

// Reads either format. Integers keep their 64 bits as signed; UIDs of keyed archives read as
// {"CF$UID": n}, as the system's XML form writes them.
[[nodiscard]] std::expected<Value, Error> parse(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::expected<Value, Error> parse(const std::string& bytes);
// Dates are kept to the microsecond.
[[nodiscard]] std::expected<std::string, Error> write(const Value& value, Format format);
}  // namespace PropertyList

}  // namespace platform
