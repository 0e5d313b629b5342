/*
 * Appends JSON tokens to one string and works out the commas from a stack with one flag per open
 * container. Each value and key goes through `beforeValue` first, which writes the comma if one is
 * due. Errors don't stop the writing: they set `failed_`, which is never cleared, and both
 * finishing methods then return nothing.
 */
#include "app/JsonWriter.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <unicode/utf8.h>

namespace {

bool isUtf8(std::string_view text) {
  // `U8_NEXT` works with signed 32-bit offsets, so longer text can't be checked and counts as
  // invalid.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    // Advances `i` past the whole sequence, which is why the loop has no step of its own, and
    // gives a negative value for malformed bytes.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace

void JsonWriter::beforeValue() {
  // The comma was settled when the key was written, so its value needs none. For {"a":1,"b":2} the
  // first key finds the flag false and sets it, 1 skips the check, and the second key finds it
  // true and writes the comma.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasMember_.empty()) {
    if (hasMember_.back()) out_.push_back(',');
    hasMember_.back() = true;
  }
}

JsonWriter& JsonWriter::beginObject() {
  beforeValue();
  out_.push_back('{');
  hasMember_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_.push_back('}');
  if (!hasMember_.empty()) hasMember_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  beforeValue();
  out_.push_back('[');
  hasMember_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_.push_back(']');
  if (!hasMember_.empty()) hasMember_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  beforeValue();
  writeString(name);
  out_.push_back(':');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view value) {
  beforeValue();
  writeString(value);
  return *this;
}

JsonWriter& JsonWriter::real(double value) {
  beforeValue();
  if (!std::isfinite(value)) {
    failed_ = true;
    out_.push_back('0');
    return *this;
  }
  // Shortest round-trip digits, in plain notation between 1e-4 and 1e16 and with an exponent
  // outside it, so a whole value reads "20" and a date "1700000000".
  const double magnitude = std::fabs(value);
  // Zero is excluded from the lower bound so that it is written plainly as "0" and not with an
  // exponent.
  const bool exponent = magnitude >= 1e16 || (magnitude != 0 && magnitude < 1e-4);
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  out_.append(buffer, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t value) {
  beforeValue();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

std::optional<std::string> JsonWriter::finish() const {
  // An open container or a key still waiting for its value means the document is incomplete.
  if (failed_ || !hasMember_.empty() || afterKey_) return std::nullopt;
  return out_;
}

std::optional<std::string> JsonWriter::finishByMoving() {
  if (failed_ || !hasMember_.empty() || afterKey_) return std::nullopt;
  // The writer's text is given up here, so this is the last call on a document; when the check
  // above fails, the text stays in place.
  return std::move(out_);
}

void JsonWriter::writeString(std::string_view value) {
  if (!isUtf8(value)) failed_ = true;
  static constexpr char kHex[] = "0123456789abcdef";
  out_.push_back('"');
  for (const char ch : value) {
    // Where `char` is signed, bytes from 0x80 up would be negative and pass for control characters
    // below. As unsigned values they are copied unchanged, which keeps multi-byte characters
    // whole.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '/': out_ += "\\/"; break;
      case '\b': out_ += "\\b"; break;
      case '\f': out_ += "\\f"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        if (c < 0x20) {
          out_ += "\\u00";
          out_.push_back(kHex[c >> 4]);
          out_.push_back(kHex[c & 0x0F]);
        } else {
          out_.push_back(ch);
        }
    }
  }
  out_.push_back('"');
}
