#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The system's byte-count formatter with its default settings (every unit, adaptive fraction
// digits, no zero padding, "Zero KB" for nothing), in English: "12 bytes", "1 KB", "1.2 MB",
// "1.23 GB".
namespace ByteCountFormat {
// File and decimal counts use units of 1000 bytes, memory and binary ones 1024.
enum class CountStyle { file, memory, decimal, binary };
std::string string(std::int64_t byteCount, CountStyle style = CountStyle::file);
}  // namespace ByteCountFormat

}  // namespace platform
