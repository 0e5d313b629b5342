/*
 * Converts a usage reading to a JSON object and back. Writing leaves out optional fields that are
 * unset. Reading runs a chain of small typed readers that fill a fresh reading and stops at the
 * first one that answers false, in which case the whole text is refused. The readers treat a
 * missing optional key as success, so required keys are checked separately.
 */
#include "usage/NormalizedUsageReading.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace usage {

namespace {

using Json = nlohmann::json;

// A key's value, or none when it is missing or null.
const Json* present(const Json& object, const char* key) {
  // Null counts as missing, so an optional field written as null reads as unset rather than as a
  // wrong type.
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Each reader answers false for a value of the wrong type; absent values leave `out` unset.
bool readText(const Json& object, const char* key, std::optional<std::string>& out) {
  const Json* value = present(object, key);
  if (!value) return true;
  if (!value->is_string()) return false;
  out = value->get<std::string>();
  return true;
}

bool readNumber(const Json& object, const char* key, std::optional<double>& out) {
  const Json* value = present(object, key);
  if (!value) return true;
  if (!value->is_number()) return false;
  out = value->get<double>();
  // `out` is already filled when this answers false, so a caller must discard it on failure.
  return std::isfinite(*out);
}

// A JSON integer within `Int`'s range; a fraction or an overflowing value is the wrong type.
template <class Int>
bool readInteger(const Json& object, const char* key, std::optional<Int>& out) {
  const Json* value = present(object, key);
  if (!value) return true;
  // The parser stores non-negative integers as unsigned, so they are checked before any signed
  // read. For a 32-bit `Int`, 3000000000 exceeds 2147483647 and is refused; for int64,
  // 9223372036854775808 is refused instead of wrapping to a negative number.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
    out = static_cast<Int>(number);
    return true;
  }
  // A number with a decimal point is held as floating point, so even 40.0 is refused here. Parsed
  // values that get past this line are negative.
  if (!value->is_number_integer()) return false;
  const auto number = value->get<std::int64_t>();
  // Only the type's range is checked: -5 or 150 passes as a percentage.
  if (number < std::numeric_limits<Int>::min() || number > std::numeric_limits<Int>::max()) return false;
  out = static_cast<Int>(number);
  return true;
}

// Unlike the readers above, this one fails on a missing key, which is what makes the enum fields
// required. `out` changes only on success.
template <class E>
bool readRaw(const Json& object, const char* key, E& out) {
  const Json* value = present(object, key);
  if (!value || !value->is_string()) return false;
  const auto parsed = fromRawValue<E>(value->get_ref<const std::string&>());
  if (!parsed) return false;
  out = *parsed;
  return true;
}

// Dates travel as seconds since 1970.
bool readDate(const Json& object, const char* key, std::optional<platform::Date>& out) {
  std::optional<double> unix;
  if (!readNumber(object, key, unix)) return false;
  if (unix) out = platform::dateFromUnixTime(*unix);
  return true;
}

// The fraction of a second is kept, so 1700000000.25 stays as it is.
void putDate(Json& object, const char* key, const std::optional<platform::Date>& date) {
  if (date) object[key] = platform::unixTimeFromDate(*date);
}

template <class T>
void put(Json& object, const char* key, const std::optional<T>& value) {
  // An unset value adds no key at all. A non-finite number is dumped as null, which reads back as
  // absent.
  if (value) object[key] = *value;
}

}  // namespace

std::string NormalizedUsageReading::toJSON() const {
  Json out = Json::object();
  out["providerID"] = providerID;
  out["providerName"] = providerName;
  out["sourceType"] = std::string(rawValue(sourceType));
  putDate(out, "capturedAt", capturedAt);
  putDate(out, "rangeStart", rangeStart);
  putDate(out, "rangeEnd", rangeEnd);
  put(out, "inputTokens", inputTokens);
  put(out, "outputTokens", outputTokens);
  put(out, "cacheReadTokens", cacheReadTokens);
  put(out, "cacheWriteTokens", cacheWriteTokens);
  put(out, "estimatedCostUSD", estimatedCostUSD);
  put(out, "usedPercent", usedPercent);
  put(out, "planLabel", planLabel);
  putDate(out, "resetAt", resetAt);
  out["confidence"] = std::string(rawValue(confidence));
  // Compact output. Invalid UTF-8 in a name or label is replaced instead of making dump throw, so
  // such a string does not come back byte for byte.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<NormalizedUsageReading> NormalizedUsageReading::fromJSON(std::string_view text) {
  const Json root = Json::parse(text, nullptr, false);
  if (!root.is_object()) return std::nullopt;
  NormalizedUsageReading reading;
  std::optional<std::string> id;
  std::optional<std::string> name;
  // readText succeeds on a missing key, so the extra tests of `id` and `name` are what make those
  // two required.
  const bool ok = readText(root, "providerID", id) && id && readText(root, "providerName", name) && name &&
                  readRaw(root, "sourceType", reading.sourceType) && readRaw(root, "confidence", reading.confidence) &&
                  readDate(root, "capturedAt", reading.capturedAt) && readDate(root, "rangeStart", reading.rangeStart) &&
                  readDate(root, "rangeEnd", reading.rangeEnd) && readInteger(root, "inputTokens", reading.inputTokens) &&
                  readInteger(root, "outputTokens", reading.outputTokens) &&
                  readInteger(root, "cacheReadTokens", reading.cacheReadTokens) &&
                  readInteger(root, "cacheWriteTokens", reading.cacheWriteTokens) &&
                  readNumber(root, "estimatedCostUSD", reading.estimatedCostUSD) &&
                  readInteger(root, "usedPercent", reading.usedPercent) && readText(root, "planLabel", reading.planLabel) &&
                  readDate(root, "resetAt", reading.resetAt);
  if (!ok) return std::nullopt;
  // The strings are moved only after every check has passed.
  reading.providerID = std::move(*id);
  reading.providerName = std::move(*name);
  return reading;
}

}  // namespace usage
