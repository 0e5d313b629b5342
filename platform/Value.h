#pragma once

#include "platform/Time.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class Value;
using ValueArray = std::vector<Value>;
using ValueDictionary = std::map<std::string, Value>;
using Bytes = std::vector<std::uint8_t>;

// A date stored in a property list, kept apart from plain doubles.
struct DateValue {
  Date seconds = 0;
  friend bool operator==(const DateValue&, const DateValue&) = default;
};

// The typed property-list value: bool, integer, real, string, data, date, array, dictionary.
class Value {
 public:
  using Storage =
      std::variant<bool, std::int64_t, double, std::string, Bytes, DateValue, ValueArray, ValueDictionary>;

  Value() : storage_(false) {}
  Value(bool v) : storage_(v) {}
  Value(int v) : storage_(static_cast<std::int64_t>(v)) {}
  Value(std::int64_t v) : storage_(v) {}
  Value(double v) : storage_(v) {}
  Value(const char* v) : storage_(std::string(v)) {}
  Value(std::string v) : storage_(std::move(v)) {}
  Value(Bytes v) : storage_(std::move(v)) {}
  Value(DateValue v) : storage_(v) {}
  Value(ValueArray v) : storage_(std::move(v)) {}
  Value(ValueDictionary v) : storage_(std::move(v)) {}

  const Storage& storage() const { return storage_; }

  template <class T>
  bool is() const { return std::holds_alternative<T>(storage_); }
  template <class T>
  const T* as() const { return std::get_if<T>(&storage_); }

  // Typed reads: a value of another kind reads as absent. Numbers convert where the
  // conversion is exact, as a property-list number would.
  std::optional<bool> boolValue() const;
  std::optional<std::int64_t> integerValue() const;
  // A stored value read as a Bool: a Boolean, or the number 0 or 1 that a preferences file
  // written by another program keeps one as; any other value reads as absent.
  std::optional<bool> bridgedBool() const;
  // The defaults' own Boolean and integer reads, which turn numbers, strings and Booleans into
  // the kind asked for. Boolean: a number is true when it is not 0; a string "YES" or "true"
  // (any case) is true, "NO" or "false" false, any other string true when its leading integer
  // is not 0. Integer: a Boolean is 1 or 0, a real the greatest whole number not above it
  // (held to 64 bits), a string its leading integer (0 when it starts with none). Arrays,
  // dictionaries, data and dates read as absent.
  std::optional<bool> coercedBool() const;
  std::optional<std::int64_t> coercedInteger() const;
  std::optional<double> doubleValue() const;
  std::optional<std::string> stringValue() const;

  // Arrays and dictionaries nested deeper than this are not converted from outside text, nor
  // written: recursion over them would be bounded only by the stack.
  static constexpr int kMaxDepth = 256;
  // Whether no array or dictionary inside is deeper than `maxDepth` levels (checked without recursion).
  bool isWithinDepth(int maxDepth = kMaxDepth) const;

  // JSON text that keeps the kinds: data, dates, non-finite reals and dictionaries whose
  // only key starts with "$" carry a "$" tag. A value deeper than kMaxDepth gives "null", which
  // reads back as nothing; stores check isWithinDepth before they write.
  std::string toJson(bool pretty = false) const;
  // Nothing for text that is not JSON, holds null, or nests deeper than kMaxDepth.
  static std::optional<Value> fromJson(const std::string& text);

  friend bool operator==(const Value&, const Value&) = default;

 private:
  Storage storage_;
};

}  // namespace platform
