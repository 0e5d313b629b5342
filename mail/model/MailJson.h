#pragma once

// Strict field readers for the mail services' JSON answers. This header pulls in the JSON
// library, so only .cpp files include it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace mail::MailJson {

using Json = nlohmann::json;
// What failed, for the decode error's diagnostic text.
using Failure = std::string;

// Parses text without throwing; a parse failure is a Failure.
[[nodiscard]] std::expected<Json, Failure> parse(std::string_view text);

// Keys are matched exactly and unknown keys ignored. A missing or null optional key reads as
// absent; a missing required key or a value of another JSON type is a Failure.
[[nodiscard]] std::expected<std::string, Failure> requiredString(const Json& object, const char* key);
[[nodiscard]] std::expected<std::optional<std::string>, Failure> optionalString(const Json& object, const char* key);
[[nodiscard]] std::expected<std::optional<std::int64_t>, Failure> optionalInteger(const Json& object, const char* key);
[[nodiscard]] std::expected<std::optional<bool>, Failure> optionalBool(const Json& object, const char* key);

// A JSON number that is a whole number within the signed 64-bit range.
std::optional<std::int64_t> exactInteger(const Json& value);

}  // namespace mail::MailJson
