#include "mail/model/MailJson.h"

#include <cmath>
#include <limits>

namespace mail::MailJson {
namespace {

std::string quoted(const char* key) { return std::string("\"") + key + "\""; }

// The member, or null when the object lacks it.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

}  // namespace

std::expected<Json, Failure> parse(std::string_view text) {
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return std::unexpected(Failure("the data is not valid JSON"));
  return parsed;
}

std::optional<std::int64_t> exactInteger(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(unsignedValue);
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // 2^63 itself is out of range; anything below it converts exactly when whole.
    if (!std::isfinite(number) || number != std::floor(number)) return std::nullopt;
    if (number < -9223372036854775808.0 || number >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

std::expected<std::string, Failure> requiredString(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected("missing key " + quoted(key));
  if (!value->is_string()) return std::unexpected("expected a string for " + quoted(key));
  return value->get<std::string>();
}

std::expected<std::optional<std::string>, Failure> optionalString(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return std::unexpected("expected a string for " + quoted(key));
  return std::optional<std::string>(value->get<std::string>());
}

std::expected<std::optional<std::int64_t>, Failure> optionalInteger(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr || value->is_null()) return std::optional<std::int64_t>();
  const auto number = exactInteger(*value);
  if (!number) return std::unexpected("expected an integer for " + quoted(key));
  return std::optional<std::int64_t>(*number);
}

std::expected<std::optional<bool>, Failure> optionalBool(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr || value->is_null()) return std::optional<bool>();
  if (!value->is_boolean()) return std::unexpected("expected a boolean for " + quoted(key));
  return std::optional<bool>(value->get<bool>());
}

}  // namespace mail::MailJson
