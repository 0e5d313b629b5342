#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace usage {

// The quoted key that every usage-bearing line contains. Lines without these seven bytes
// never reach the JSON reader.
inline constexpr std::string_view kUsageKey = "\"usage\"";

// Byte-level searches of the log reader, vectorised where the processor allows.
namespace ByteScan {

// How many bytes the searches look at in one step: one, 16 (SSE2) or 32 (AVX2). Every width
// gives the same answers.
enum class Width : std::uint8_t { scalar, sse2, avx2 };

namespace detail {
// Zero (scalar) until set at start-up, so a search made before then is only slower.
extern std::atomic<Width> activeWidth;
}  // namespace detail

// The widest this processor offers, which the searches use unless a test chose otherwise.
[[nodiscard]] Width widest();

// The width in use; the line reader asks once per line.
[[nodiscard]] inline Width width() { return detail::activeWidth.load(std::memory_order_relaxed); }

// Makes every search use `wanted`, or the widest offered when that is narrower; returns the
// width used before. For tests, which run each width against the same references.
Width useWidthForTesting(Width wanted);

// The first kUsageKey wholly inside [first, last), or nullptr. An empty range may be two
// null pointers.
[[nodiscard]] const char* usageKey(const char* first, const char* last);

// The same, also setting `lineFeed` to the last line feed before the key (before `last` when
// there is no key), or to nullptr: the line around a key is found in the same pass.
[[nodiscard]] const char* usageKeyAndLineFeed(const char* first, const char* last, const char*& lineFeed);

// `p` is just after a JSON string's opening quote. Returns the position of its closing quote
// once every byte up to it is valid JSON string content (escapes, surrogate pairs, UTF-8, no
// raw control bytes); nullptr when the string is invalid or does not end before `end`.
// `escaped` is set when the string holds a backslash escape.
[[nodiscard]] const char* stringEnd(const char* p, const char* end, bool& escaped);

// Four hex digits as a number, or -1.
[[nodiscard]] int hex4(const char* p);

}  // namespace ByteScan
}  // namespace usage
