#include "usage/ByteScan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#define USAGE_BYTESCAN_AVX2 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// Log folders run to gigabytes, and the first scan reads all of them; these loops are where
// that time goes. The wide paths look at 32 or 64 bytes per step and fall back to the narrow
// ones near the end of a line.

namespace usage::ByteScan {
namespace {

bool isUsageKeyAt(const char* p) {
  std::uint32_t front = 0, back = 0;
  std::memcpy(&front, p, 4);
  std::memcpy(&back, p + 3, 4);
  std::uint32_t wantFront = 0, wantBack = 0;
  std::memcpy(&wantFront, kUsageKey.data(), 4);
  std::memcpy(&wantBack, kUsageKey.data() + 3, 4);
  return front == wantFront && back == wantBack;
}

constexpr std::array<bool, 256> kEscapable = [] {
  std::array<bool, 256> table{};
  for (const unsigned char c : std::string_view("\"\\/bfnrtu")) table[c] = true;
  return table;
}();

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first byte at or after p that ends a plain run of string content: a quote, a
// backslash, a control byte or the start of a non-ASCII sequence. kSse2: 16 bytes a step.
template <bool kSse2>
const char* findStringSpecial(const char* p, const char* end) {
#if defined(__SSE2__)
  if constexpr (kSse2) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash));
      special = _mm_or_si128(special, _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
      // The sign bit of each byte marks non-ASCII.
      const unsigned mask =
          static_cast<unsigned>(_mm_movemask_epi8(special)) | static_cast<unsigned>(_mm_movemask_epi8(bytes));
      if (mask != 0) return p + __builtin_ctz(mask);
      p += 16;
    }
  }
#endif
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return p;
  }
  return end;
}

// At a backslash: moves past one valid escape, a surrogate pair as a whole.
bool skipEscape(const char*& p, const char* end) {
  if (end - p < 2) return false;
  const char kind = p[1];
  if (kind != 'u') {
    if (!kEscapable[static_cast<unsigned char>(kind)]) return false;
    p += 2;
    return true;
  }
  if (end - p < 6) return false;
  const int unit = hex4(p + 2);
  if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
  if (unit < 0xD800 || unit > 0xDBFF) {
    p += 6;
    return true;
  }
  // A high surrogate must be followed at once by an escaped low one.
  if (end - p < 12 || p[6] != '\\' || p[7] != 'u') return false;
  const int low = hex4(p + 8);
  if (low < 0xDC00 || low > 0xDFFF) return false;
  p += 12;
  return true;
}

// At a byte of 0x80 or more: moves past one well-formed UTF-8 sequence.
bool skipUtf8(const char*& p, const char* end) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const std::ptrdiff_t available = end - p;
  auto continuation = [&](std::ptrdiff_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return i < available && s[i] >= low && s[i] <= high;
  };
  const unsigned char lead = s[0];
  std::ptrdiff_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = continuation(1) ? 2 : 0;
  } else if (lead == 0xE0) {
    length = continuation(1, 0xA0, 0xBF) && continuation(2) ? 3 : 0;
  } else if (lead == 0xED) {
    length = continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    length = continuation(1) && continuation(2) ? 3 : 0;
  } else if (lead == 0xF0) {
    length = continuation(1, 0x90, 0xBF) && continuation(2) && continuation(3) ? 4 : 0;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    length = continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
  } else if (lead == 0xF4) {
    length = continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
  }
  if (length == 0) return false;
  p += length;
  return true;
}

template <bool kSse2>
const char* stringEndNarrow(const char* p, const char* end, bool& escaped) {
  for (;;) {
    p = findStringSpecial<kSse2>(p, end);
    if (p == end) return nullptr;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') return p;
    if (c == '\\') {
      escaped = true;
      if (!skipEscape(p, end)) return nullptr;
    } else if (c < 0x20 || !skipUtf8(p, end)) {
      return nullptr;
    }
  }
}

template <bool kSse2>
const char* usageKeyNarrow(const char* p, const char* last) {
  if (last - p < static_cast<std::ptrdiff_t>(kUsageKey.size())) return nullptr;
  const char* lastStart = last - kUsageKey.size();
#if defined(__SSE2__)
  if constexpr (kSse2) {
    // Candidates have 'u' one byte in and 'g' four bytes in.
    const __m128i u = _mm_set1_epi8('u');
    const __m128i g = _mm_set1_epi8('g');
    while (last - p >= 20) {
      const __m128i atU = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), u);
      const __m128i atG = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), g);
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(atU, atG)));
      while (mask != 0) {
        const char* candidate = p + __builtin_ctz(mask);
        if (candidate <= lastStart && isUsageKeyAt(candidate)) return candidate;
        mask &= mask - 1;
      }
      p += 16;
    }
  }
#endif
  for (; p <= lastStart; ++p) {
    if (*p == '"' && isUsageKeyAt(p)) return p;
  }
  return nullptr;
}

// The narrow search, and then the last line feed before the key (or before `last`), when
// one lies in [p, last); `lineFeed` is left alone otherwise.
template <bool kSse2>
const char* usageKeyNarrow(const char* p, const char* last, const char*& lineFeed) {
  const char* key = usageKeyNarrow<kSse2>(p, last);
  const char* until = key != nullptr ? key : last;
  if (p < until) {
    if (const void* found = ::memrchr(p, '\n', static_cast<std::size_t>(until - p))) {
      lineFeed = static_cast<const char*>(found);
    }
  }
  return key;
}

#if defined(USAGE_BYTESCAN_AVX2)

// Bits at and above n.
inline std::uint64_t bitsFrom(std::ptrdiff_t n) {
  if (n <= 0) return ~std::uint64_t{0};
  return n >= 64 ? 0 : ~std::uint64_t{0} << n;
}

__attribute__((target("avx2"))) inline std::uint64_t mask64(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32);
}

// Which bytes of a 64-byte block are escaped by a backslash, given the backslash bits and
// whether the block's first byte is escaped by the block before; updates that carry. Runs of
// backslashes are paired off without a loop: the odd-length runs are the ones that escape.
inline std::uint64_t escapedBytes(std::uint64_t backslash, std::uint64_t& carry) {
  constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;
  backslash &= ~carry;
  const std::uint64_t followsEscape = backslash << 1 | carry;
  const std::uint64_t oddSequenceStarts = backslash & ~kEvenBits & ~followsEscape;
  std::uint64_t sequencesStartingOnEvenBits = 0;
  carry = __builtin_add_overflow(oddSequenceStarts, backslash, &sequencesStartingOnEvenBits) ? 1 : 0;
  const std::uint64_t invertMask = sequencesStartingOnEvenBits << 1;
  return (kEvenBits ^ invertMask) & followsEscape;
}

// Which bytes may not follow a backslash without a further look: all but " \ / b f n r t. Two
// table lookups by nibble: the low nibble gives the allowed high-nibble classes, the high
// nibble its class. 0xFF where not allowed. 'u' is left out, since its four hex digits are
// checked on their own.
__attribute__((target("avx2"))) inline __m256i notPlainEscape32(__m256i bytes) {
  const __m256i byLowNibble = _mm256_setr_epi8(0, 0, 0x0D, 0, 0x08, 0, 0x04, 0, 0, 0, 0, 0, 0x02, 0, 0x04, 0x01,
                                               0, 0, 0x0D, 0, 0x08, 0, 0x04, 0, 0, 0, 0, 0, 0x02, 0, 0x04, 0x01);
  const __m256i byHighNibble = _mm256_setr_epi8(0, 0, 0x01, 0, 0, 0x02, 0x04, 0x08, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0x01, 0, 0, 0x02, 0x04, 0x08, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i lowClass = _mm256_shuffle_epi8(byLowNibble, _mm256_and_si256(bytes, nibble));
  const __m256i highClass = _mm256_shuffle_epi8(byHighNibble, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
  return _mm256_cmpeq_epi8(_mm256_and_si256(lowClass, highClass), _mm256_setzero_si256());
}

// The bytes that stop a plain run of string content other than a backslash: a quote, a control
// byte or a non-ASCII one. As signed bytes the last two are exactly those below 0x20.
__attribute__((target("avx2"))) inline __m256i stringStops32(__m256i bytes) {
  return _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"')),
                         _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), bytes));
}

// Message texts hold a backslash every few dozen bytes, so escapes cost no branch here: the
// escaped bytes of a block come from the backslash bits alone, and a block with no closing
// quote, no control or non-ASCII byte and only plain escapes is passed whole after one test.
// Anything else in a block takes the careful path, which checks only what lies in the string.
__attribute__((target("avx2"))) const char* stringEndWide(const char* p, const char* end, bool& escaped) {
  const __m256i quoteByte = _mm256_set1_epi8('"');
  const __m256i backslashByte = _mm256_set1_epi8('\\');
  const char* checkedUntil = p;  // escapes and UTF-8 sequences already checked reach this far
  std::uint64_t carry = 0;
  std::uint64_t passedBackslashes = 0;  // in the blocks passed whole
  while (end - p >= 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const std::uint64_t backslash =
        mask64(_mm256_cmpeq_epi8(low, backslashByte), _mm256_cmpeq_epi8(high, backslashByte));
    const std::uint64_t stops = mask64(stringStops32(low), stringStops32(high));
    const std::uint64_t notPlain = mask64(notPlainEscape32(low), notPlainEscape32(high));
    const std::uint64_t escapedBits = escapedBytes(backslash, carry);
    // An escaped quote is plain; any other escaped stop is not.
    if (((stops & ~escapedBits) | (escapedBits & notPlain)) == 0) {
      passedBackslashes |= backslash;
      p += 64;
      continue;
    }
    const std::uint64_t quote = mask64(_mm256_cmpeq_epi8(low, quoteByte), _mm256_cmpeq_epi8(high, quoteByte));
    const std::uint64_t nonAscii = mask64(low, high);
    const std::uint64_t closing = quote & ~escapedBits;
    const std::uint64_t inString = closing != 0 ? (closing & (0 - closing)) - 1 : ~std::uint64_t{0};
    if ((stops & ~quote & ~nonAscii & inString) != 0) return nullptr;
    if ((backslash & inString) != 0) escaped = true;
    const std::uint64_t unchecked = bitsFrom(checkedUntil - p);
    const std::uint64_t toCheck = escapedBits & inString & unchecked;
    if ((toCheck & notPlain) != 0) {
      const __m256i uByte = _mm256_set1_epi8('u');
      const std::uint64_t u = mask64(_mm256_cmpeq_epi8(low, uByte), _mm256_cmpeq_epi8(high, uByte));
      if ((toCheck & notPlain & ~u) != 0) return nullptr;
      for (std::uint64_t bits = toCheck & u; bits != 0;) {
        const char* after = p + __builtin_ctzll(bits) - 1;
        if (!skipEscape(after, end)) return nullptr;
        checkedUntil = std::max(checkedUntil, after);
        bits &= bitsFrom(after - p);
      }
    }
    for (std::uint64_t bits = nonAscii & inString & unchecked; bits != 0;) {
      const char* after = p + __builtin_ctzll(bits);
      if (!skipUtf8(after, end)) return nullptr;
      checkedUntil = std::max(checkedUntil, after);
      bits &= bitsFrom(after - p);
    }
    if (closing != 0) {
      if (passedBackslashes != 0) escaped = true;
      return p + __builtin_ctzll(closing);
    }
    p += 64;
  }
  if (passedBackslashes != 0) escaped = true;
  // An escape split by the last block resumes at its backslash, unless that backslash belongs
  // to a surrogate pair already checked as a whole.
  const bool splitEscape = carry != 0 && checkedUntil <= p - 1;
  return stringEndNarrow<true>(splitEscape ? p - 1 : std::max(p, checkedUntil), end, escaped);
}

// 64 bytes a step, most of which hold neither a key candidate (a quote with 'g' four bytes
// on) nor a line feed and cost one test. The line feeds come from the same loads, so the line
// around a key needs no second pass over its bytes.
__attribute__((target("avx2"))) const char* usageKeyWide(const char* p, const char* last, const char*& lineFeed) {
  const __m256i quoteByte = _mm256_set1_epi8('"');
  const __m256i gByte = _mm256_set1_epi8('g');
  const __m256i lineFeedByte = _mm256_set1_epi8('\n');
  while (last - p >= 68) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i candidatesLow = _mm256_and_si256(
        _mm256_cmpeq_epi8(low, quoteByte),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4)), gByte));
    const __m256i candidatesHigh = _mm256_and_si256(
        _mm256_cmpeq_epi8(high, quoteByte),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 36)), gByte));
    const __m256i feedsLow = _mm256_cmpeq_epi8(low, lineFeedByte);
    const __m256i feedsHigh = _mm256_cmpeq_epi8(high, lineFeedByte);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(candidatesLow, candidatesHigh),
                                        _mm256_or_si256(feedsLow, feedsHigh));
    if (!_mm256_testz_si256(any, any)) {
      const char* key = nullptr;
      for (std::uint64_t mask = mask64(candidatesLow, candidatesHigh); mask != 0; mask &= mask - 1) {
        const char* candidate = p + __builtin_ctzll(mask);
        if (candidate <= last - kUsageKey.size() && isUsageKeyAt(candidate)) {
          key = candidate;
          break;
        }
      }
      std::uint64_t feeds = mask64(feedsLow, feedsHigh);
      if (key != nullptr) feeds &= (std::uint64_t{1} << (key - p)) - 1;
      if (feeds != 0) lineFeed = p + 63 - __builtin_clzll(feeds);
      if (key != nullptr) return key;
    }
    p += 64;
  }
  return usageKeyNarrow<true>(p, last, lineFeed);
}

#endif

Width widestOffered() {
#if defined(USAGE_BYTESCAN_AVX2)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return Width::avx2;
#endif
#if defined(__SSE2__)
  return Width::sse2;
#else
  return Width::scalar;
#endif
}

const Width kWidest = widestOffered();

}  // namespace

std::atomic<Width> detail::activeWidth{kWidest};

Width widest() { return kWidest; }

Width useWidthForTesting(Width wanted) {
  return detail::activeWidth.exchange(std::min(wanted, kWidest));
}

int hex4(const char* p) {
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexValue(p[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

const char* usageKey(const char* first, const char* last) {
  const char* lineFeed = nullptr;
  return usageKeyAndLineFeed(first, last, lineFeed);
}

const char* usageKeyAndLineFeed(const char* first, const char* last, const char*& lineFeed) {
  lineFeed = nullptr;
  // The log cache's buffer is null until its first read, so an empty range may be two null
  // pointers; no arithmetic is done on them.
  if (first == last) return nullptr;
  switch (width()) {
#if defined(USAGE_BYTESCAN_AVX2)
    case Width::avx2: return usageKeyWide(first, last, lineFeed);
#endif
    case Width::sse2: return usageKeyNarrow<true>(first, last, lineFeed);
    default: return usageKeyNarrow<false>(first, last, lineFeed);
  }
}

const char* stringEnd(const char* p, const char* end, bool& escaped) {
  switch (width()) {
#if defined(USAGE_BYTESCAN_AVX2)
    case Width::avx2: return stringEndWide(p, end, escaped);
#endif
    case Width::sse2: return stringEndNarrow<true>(p, end, escaped);
    default: return stringEndNarrow<false>(p, end, escaped);
  }
}

}  // namespace usage::ByteScan
