#include "usage/UsageLine.h"

#include "usage/ByteScan.h"
#include "usage/CountMath.h"
#include "usage/ISOParser.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


// The log reader sees every usage line of every log, megabytes per scan, so instead of
// building a document per line it walks the JSON once: it checks the whole line is valid JSON
// (as a strict parser would) and keeps only the handful of members a usage entry needs.

namespace usage {
namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Most strings of a log line are short keys and identifiers. Their end is found here without
// a call; a string that runs past 64 bytes or holds an escape, a control or a non-ASCII byte
// gives nullptr and goes to the full scanner. The scan of a line is a chain of such searches,
// each starting where the last ended, so the closing quote comes from the quote bits alone;
// the other bytes only decide a branch, which is off that chain.
inline const char* shortStringEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  for (int block = 0; block < 4 && end - p >= 16; ++block, p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
    // As signed bytes, control and non-ASCII bytes are exactly those below a blank.
    const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmpgt_epi8(space, bytes));
    const auto others = static_cast<unsigned>(_mm_movemask_epi8(other));
    if (quotes != 0) {
      const int at = __builtin_ctz(quotes);
      return (others & ((1u << at) - 1)) == 0 ? p + at : nullptr;
    }
    if (others != 0) return nullptr;
  }
#else
  (void)p;
  (void)end;
#endif
  return nullptr;
}

void appendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// The raw bytes between a string's quotes, already validated.
struct RawString {
  const char* data = nullptr;
  std::size_t size = 0;
  bool escaped = false;

  // Interned straight from the line unless an escape must be decoded first.
  ModelName name() const { return escaped ? ModelName(text()) : ModelName(std::string_view(data, size)); }

  std::string text() const {
    if (!escaped) return std::string(data, size);
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size;) {
      if (data[i] != '\\') {
        out.push_back(data[i++]);
        continue;
      }
      const char kind = data[i + 1];
      i += 2;
      switch (kind) {
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          std::uint32_t unit = static_cast<std::uint32_t>(ByteScan::hex4(data + i));
          i += 4;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            const auto low = static_cast<std::uint32_t>(ByteScan::hex4(data + i + 2));
            i += 6;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(out, unit);
          break;
        }
        default: out.push_back(kind); break;  // quote, backslash, slash
      }
    }
    return out;
  }
};

enum class Key : std::uint8_t { other, timestamp, usage, model, message, input, output, cacheCreation, cacheRead };

Key keyNamed(std::string_view name) {
  switch (name.size()) {
    case 5:
      if (name == "usage") return Key::usage;
      if (name == "model") return Key::model;
      break;
    case 7:
      if (name == "message") return Key::message;
      break;
    case 9:
      if (name == "timestamp") return Key::timestamp;
      break;
    case 12:
      if (name == "input_tokens") return Key::input;
      break;
    case 13:
      if (name == "output_tokens") return Key::output;
      break;
    case 23:
      if (name == "cache_read_input_tokens") return Key::cacheRead;
      break;
    case 27:
      if (name == "cache_creation_input_tokens") return Key::cacheCreation;
      break;
    default: break;
  }
  return Key::other;
}

// The open containers of a value being skipped, one bit each (set for an object). Deep
// nesting is legal JSON, so it spills to the heap rather than refusing.
class NestingStack {
 public:
  bool empty() const { return depth_ == 0; }
  void push(bool isObject) {
    const std::size_t index = depth_ / 64;
    if (index >= kInlineWords && index - kInlineWords == spill_.size()) spill_.push_back(0);
    const std::uint64_t bit = std::uint64_t{1} << (depth_ % 64);
    std::uint64_t& word = wordAt(index);
    word = isObject ? (word | bit) : (word & ~bit);
    ++depth_;
  }
  void pop() { --depth_; }
  bool topIsObject() {
    const std::size_t top = depth_ - 1;
    return ((wordAt(top / 64) >> (top % 64)) & 1) != 0;
  }

 private:
  static constexpr std::size_t kInlineWords = 4;
  std::uint64_t& wordAt(std::size_t index) {
    return index < kInlineWords ? inline_[index] : spill_[index - kInlineWords];
  }

  std::uint64_t inline_[kInlineWords];  // written before read
  std::vector<std::uint64_t> spill_;
  std::size_t depth_ = 0;
};

struct UsageSlot {
  bool isObject = false;
  TokenBreakdown tokens;
};

// What one line says about usage. A repeated member replaces the earlier one, as in a
// parsed document.
struct LineFields {
  bool timestampIsString = false;
  RawString timestamp;
  UsageSlot usage;
  bool modelIsString = false;
  RawString model;
  bool messageIsObject = false;
  UsageSlot messageUsage;
  bool messageModelIsString = false;
  RawString messageModel;
};

// The saturated integer value of a number token already checked against the JSON grammar.
std::int64_t numberValue(const char* first, const char* last, bool integral) {
  const bool negative = *first == '-';
  if (integral) {
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (const char* p = first + (negative ? 1 : 0); p < last; ++p) {
      overflow = overflow || __builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                 __builtin_add_overflow(magnitude, static_cast<unsigned>(*p - '0'), &magnitude);
    }
    constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;
    if (negative) {
      if (overflow || magnitude >= kMaxMagnitude) return std::numeric_limits<std::int64_t>::min();
      return -static_cast<std::int64_t>(magnitude);
    }
    if (overflow || magnitude >= kMaxMagnitude) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(magnitude);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc()) return CountMath::fromDouble(value);
  // Out of the double range: too large saturates, too small truncates to 0. Which one it is
  // follows from the decimal magnitude: significant integer digits plus the exponent.
  (void)end;
  const char* p = first + (negative ? 1 : 0);
  std::int64_t magnitude10 = 0;
  while (p < last && *p == '0') ++p;
  const char* digitsStart = p;
  while (p < last && isDigit(*p)) ++p;
  magnitude10 = p - digitsStart;
  if (p < last && *p == '.') {
    ++p;
    if (magnitude10 == 0) {
      while (p < last && *p == '0') {
        --magnitude10;
        ++p;
      }
    }
    while (p < last && isDigit(*p)) ++p;
  }
  if (p < last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    std::int64_t exponent = 0;
    for (; p < last; ++p) exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), 1'000'000'000);
    magnitude10 += negativeExponent ? -exponent : exponent;
  }
  if (magnitude10 <= 0) return 0;
  return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

class LineScanner {
 public:
  explicit LineScanner(std::string_view line)
      : p_(line.data()), end_(line.data() + line.size()), shortStrings_(ByteScan::width() != ByteScan::Width::scalar) {}

  // False when the line is not a single valid JSON object.
  bool scan(LineFields& fields) {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;  // a byte-order mark
    skipSpace();
    if (peek() != '{') return false;
    const bool valid = scanObject([&](Key key) {
      switch (key) {
        case Key::timestamp:
          fields.timestampIsString = peek() == '"';
          return fields.timestampIsString ? scanString(&fields.timestamp) : skipValue();
        case Key::usage:
          if (peek() == '{') return scanUsage(fields.usage);
          fields.usage.isObject = false;
          return skipValue();
        case Key::model:
          fields.modelIsString = peek() == '"';
          return fields.modelIsString ? scanString(&fields.model) : skipValue();
        case Key::message:
          if (peek() == '{') return scanMessage(fields);
          fields.messageIsObject = false;
          return skipValue();
        default: return skipValue();
      }
    });
    if (!valid) return false;
    skipSpace();
    return p_ == end_;
  }

 private:
  int peek() const { return p_ < end_ ? static_cast<unsigned char>(*p_) : -1; }

  // Log lines are written without blanks between tokens, so the first test settles most calls.
  [[gnu::always_inline]] void skipSpace() {
    if (p_ < end_ && static_cast<unsigned char>(*p_) > ' ') [[likely]] return;
    skipSpaceRun();
  }

  [[gnu::noinline]] void skipSpaceRun() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  // At '{': the members, each handed to onMember with the cursor on its value.
  template <class OnMember>
  bool scanObject(OnMember&& onMember) {
    ++p_;
    skipSpace();
    if (peek() == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      Key key = Key::other;
      if (!scanKey(key) || !onMember(key)) return false;
      skipSpace();
      const int next = peek();
      if (next == '}') {
        ++p_;
        return true;
      }
      if (next != ',') return false;
      ++p_;
      skipSpace();
    }
  }

  bool scanMessage(LineFields& fields) {
    fields.messageIsObject = true;
    fields.messageUsage = UsageSlot{};
    fields.messageModelIsString = false;
    return scanObject([&](Key key) {
      switch (key) {
        case Key::usage:
          if (peek() == '{') return scanUsage(fields.messageUsage);
          fields.messageUsage.isObject = false;
          return skipValue();
        case Key::model:
          fields.messageModelIsString = peek() == '"';
          return fields.messageModelIsString ? scanString(&fields.messageModel) : skipValue();
        default: return skipValue();
      }
    });
  }

  bool scanUsage(UsageSlot& slot) {
    slot = UsageSlot{true, {}};
    return scanObject([&](Key key) {
      switch (key) {
        case Key::input: return scanCount(slot.tokens.input);
        case Key::output: return scanCount(slot.tokens.output);
        case Key::cacheCreation: return scanCount(slot.tokens.cacheCreation);
        case Key::cacheRead: return scanCount(slot.tokens.cacheRead);
        default: return skipValue();
      }
    });
  }

  // A token count: a number, or a boolean as 1 or 0; any other value counts 0.
  bool scanCount(std::int64_t& count) {
    count = 0;
    const int c = peek();
    if (c == '-' || isDigit(c)) return scanNumber(&count);
    if (c == 't') {
      count = 1;
      return scanLiteral("true");
    }
    return skipValue();
  }

  // A member name and its colon; leaves the cursor on the value.
  bool scanKey(Key& key) {
    if (peek() != '"') return false;
    RawString name;
    if (!scanString(&name)) return false;
    key = name.escaped ? keyNamed(name.text()) : keyNamed(std::string_view(name.data, name.size));
    skipSpace();
    if (peek() != ':') return false;
    ++p_;
    skipSpace();
    return true;
  }

  // At the opening quote.
  bool scanString(RawString* out) {
    const char* start = p_ + 1;
    bool escaped = false;
    const char* closing = shortStrings_ ? shortStringEnd(start, end_) : nullptr;
    if (closing == nullptr) {
      closing = ByteScan::stringEnd(start, end_, escaped);
    }
    if (closing == nullptr) return false;
    if (out != nullptr) *out = RawString{start, static_cast<std::size_t>(closing - start), escaped};
    p_ = closing + 1;
    return true;
  }

  // A number token; when out is given, its value truncated and saturated to 64 bits.
  bool scanNumber(std::int64_t* out) {
    const char* start = p_;
    if (peek() == '-') ++p_;
    if (peek() == '0') {
      ++p_;
    } else if (isDigit(peek())) {
      // Token counts are short unsigned integers: their value is taken in the same pass.
      std::uint64_t magnitude = 0;
      const char* digitsStart = p_;
      while (p_ < end_ && isDigit(*p_)) magnitude = magnitude * 10 + static_cast<unsigned>(*p_++ - '0');
      constexpr std::ptrdiff_t kSafeDigits = 18;  // below 2^63 whatever the digits
      const int next = peek();
      if (*start != '-' && p_ - digitsStart <= kSafeDigits && next != '.' && next != 'e' && next != 'E') {
        if (out != nullptr) *out = static_cast<std::int64_t>(magnitude);
        return true;
      }
    } else {
      return false;
    }
    bool integral = true;
    if (peek() == '.') {
      ++p_;
      if (!isDigit(peek())) return false;
      while (isDigit(peek())) ++p_;
      integral = false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++p_;
      if (peek() == '+' || peek() == '-') ++p_;
      if (!isDigit(peek())) return false;
      while (isDigit(peek())) ++p_;
      integral = false;
    }
    if (out != nullptr) *out = numberValue(start, p_, integral);
    return true;
  }

  bool scanLiteral(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  // One whole value of any kind, validated and dropped; no recursion, so nesting depth is
  // bounded only by the line.
  bool skipValue() {
    // Most skipped values are scalars; only containers need the stack.
    switch (peek()) {
      case '"': return scanString(nullptr);
      case 't': return scanLiteral("true");
      case 'f': return scanLiteral("false");
      case 'n': return scanLiteral("null");
      case '{': case '[': break;
      default: return scanNumber(nullptr);
    }
    NestingStack open;
    for (;;) {
      switch (peek()) {
        case '{':
          ++p_;
          skipSpace();
          if (peek() == '}') {
            ++p_;
            break;
          }
          open.push(true);
          if (!scanKeyAndColon()) return false;
          continue;
        case '[':
          ++p_;
          skipSpace();
          if (peek() == ']') {
            ++p_;
            break;
          }
          open.push(false);
          continue;
        case '"':
          if (!scanString(nullptr)) return false;
          break;
        case 't':
          if (!scanLiteral("true")) return false;
          break;
        case 'f':
          if (!scanLiteral("false")) return false;
          break;
        case 'n':
          if (!scanLiteral("null")) return false;
          break;
        default:
          if (!scanNumber(nullptr)) return false;
          break;
      }
      // A value ended: close what it ends, or move on to the next element.
      for (;;) {
        if (open.empty()) return true;
        skipSpace();
        const int next = peek();
        const bool inObject = open.topIsObject();
        if (next == (inObject ? '}' : ']')) {
          ++p_;
          open.pop();
          continue;
        }
        if (next != ',') return false;
        ++p_;
        skipSpace();
        if (inObject && !scanKeyAndColon()) return false;
        break;
      }
    }
  }

  bool scanKeyAndColon() {
    if (peek() != '"' || !scanString(nullptr)) return false;
    skipSpace();
    if (peek() != ':') return false;
    ++p_;
    skipSpace();
    return true;
  }

  const char* p_;
  const char* end_;
  bool shortStrings_;  // the quick look for short strings is a vector one
};

std::int64_t countOf(const platform::ValueDictionary& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return 0;
  const auto& storage = found->second.storage();
  if (const auto* flag = std::get_if<bool>(&storage)) return *flag ? 1 : 0;
  if (const auto* integer = std::get_if<std::int64_t>(&storage)) return *integer;
  if (const auto* real = std::get_if<double>(&storage)) return CountMath::fromDouble(*real);
  return 0;
}

}  // namespace

std::optional<UsageEntry> parseUsageLine(std::string_view data, const ISOParser& iso) {
  LineFields fields;
  if (!LineScanner(data).scan(fields)) return std::nullopt;
  if (!fields.timestampIsString) return std::nullopt;
  const RawString& stamp = fields.timestamp;
  const auto timestamp =
      stamp.escaped ? iso.date(stamp.text()) : iso.date(std::string_view(stamp.data, stamp.size));
  if (!timestamp) return std::nullopt;

  const UsageSlot* usage = nullptr;
  if (fields.usage.isObject) {
    usage = &fields.usage;
  } else if (fields.messageIsObject && fields.messageUsage.isObject) {
    usage = &fields.messageUsage;
  }
  if (usage == nullptr) return std::nullopt;
  const std::int64_t units = usageUnits(usage->tokens);
  if (units <= 0) return std::nullopt;

  UsageEntry entry{*timestamp, units, usage->tokens, std::nullopt};
  if (fields.modelIsString) {
    entry.model = fields.model.name();
  } else if (fields.messageIsObject && fields.messageModelIsString) {
    entry.model = fields.messageModel.name();
  }
  return entry;
}

std::int64_t usageUnits(const TokenBreakdown& tokens) {
  std::int64_t units = CountMath::add(tokens.input, tokens.output);
  units = CountMath::add(units, tokens.cacheCreation);
  return CountMath::add(units, tokens.cacheRead / 10);
}

std::int64_t usageUnits(const platform::ValueDictionary& usage) {
  return usageUnits(TokenBreakdown{countOf(usage, "input_tokens"), countOf(usage, "output_tokens"),
                                   countOf(usage, "cache_creation_input_tokens"),
                                   countOf(usage, "cache_read_input_tokens")});
}

}  // namespace usage
