/*
 * Converts property-list values to and from JSON text and reads a value as another kind. Writing
 * checks the depth and then recurses over the variant, giving kinds that JSON lacks a one-key
 * object with a "$" tag. Reading limits the nesting before the parser runs, undoes the tags and
 * checks the depth of the result again. The recursive converters have no limit of their own and
 * depend on those checks. One element that cannot be converted makes the whole read fail.
 */
#include "platform/Value.h"

#include "platform/Base64.h"
#include "platform/JsonNesting.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <limits>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

namespace platform {
namespace {

using nlohmann::json;

// The lower bound is included and the upper one is not, because -2^63 fits 64 bits and 2^63 does
// not. Casting a real outside this range to an integer would be undefined.
bool isIntegral(double v) {
  return std::isfinite(v) && std::trunc(v) == v && v >= -9223372036854775808.0 && v < 9223372036854775808.0;
}

// `lower` must already be in lower case, as `text` alone is folded. Folding covers A to Z and does
// not depend on the locale.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// A string's leading integer as the system reads one: white space, an optional sign, then
// digits up to the first other character; 0 when there are none, held to 64 bits.
std::int64_t leadingInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  // At most one sign is taken: " -12abc" gives -12, while "+-5" stops at the second sign and gives
  // 0.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  constexpr std::uint64_t kMagnitudeCap = std::uint64_t{1} << 63;  // |INT64_MIN|
  std::uint64_t magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const auto digit = static_cast<std::uint64_t>(text[at] - '0');
    // Tested before multiplying so the product cannot wrap. With 922337203685477580 read so far, a
    // digit 8 reaches the cap exactly and a 9 is held to it; once at the cap, further digits leave
    // it there.
    magnitude = magnitude > (kMagnitudeCap - digit) / 10 ? kMagnitudeCap : magnitude * 10 + digit;
  }
  // The cap itself does not fit a signed 64-bit integer, so the minimum is returned without a
  // cast; smaller magnitudes negate without overflow.
  if (negative && magnitude == kMagnitudeCap) return std::numeric_limits<std::int64_t>::min();
  if (negative) return -static_cast<std::int64_t>(magnitude);
  return magnitude >= kMagnitudeCap ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

// Rounds down, not toward zero: -2.5 gives -3. The range tests catch the infinities and must come
// before the cast, which is undefined for values that do not fit.
std::int64_t flooredInteger(double v) {
  if (std::isnan(v)) return 0;
  const double floored = std::floor(v);
  if (floored >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (floored <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(floored);
}

json toJsonValue(const Value& value);

json realToJson(double v) {
  // JSON has no NaN or infinity and the library would write null for them, which fromJsonValue
  // refuses.
  if (std::isnan(v)) return json{{"$real", "nan"}};
  if (std::isinf(v)) return json{{"$real", v > 0 ? "inf" : "-inf"}};
  return json(v);
}

json toJsonValue(const Value& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string>) {
          return json(v);
        } else if constexpr (std::is_same_v<T, double>) {
          return realToJson(v);
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return json{{"$data", base64Encode(v)}};
        } else if constexpr (std::is_same_v<T, DateValue>) {
          // A date that is not finite nests one tag in another, as {"$date":{"$real":"inf"}};
          // these are the two extra levels at a leaf that fromJson allows for.
          return json{{"$date", realToJson(v.seconds)}};
        } else if constexpr (std::is_same_v<T, ValueArray>) {
          // Starts as an array, not a default json, so that an empty one is written as [] and not
          // null.
          json out = json::array();
          for (const auto& item : v) out.push_back(toJsonValue(item));
          return out;
        } else {
          json out = json::object();
          for (const auto& [key, item] : v) out[key] = toJsonValue(item);
          // A lone "$" key would read back as a tag; wrap it.
          if (v.size() == 1 && v.begin()->first.starts_with("$")) return json{{"$dict", out}};
          return out;
        }
      },
      value.storage());
}

std::optional<double> realFromJson(const json& j) {
  if (j.is_number()) return j.get<double>();
  // The key must be known to exist before the const operator[] is used, which is undefined for a
  // missing key.
  if (j.is_object() && j.size() == 1 && j.contains("$real") && j["$real"].is_string()) {
    const auto text = j["$real"].get<std::string>();
    if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<double>::infinity();
    if (text == "-inf") return -std::numeric_limits<double>::infinity();
  }
  return std::nullopt;
}

// Turns parsed JSON into a value, undoing what toJsonValue wrote. Depth is the caller's concern,
// since this recurses once per level.
std::optional<Value> fromJsonValue(const json& j) {
  switch (j.type()) {
    case json::value_t::boolean:
      return Value(j.get<bool>());
    case json::value_t::number_integer:
      return Value(j.get<std::int64_t>());
    case json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      // Numbers above the signed 64-bit maximum become reals, which may round them.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return Value(static_cast<double>(u));
      return Value(static_cast<std::int64_t>(u));
    }
    case json::value_t::number_float:
      return Value(j.get<double>());
    case json::value_t::string:
      return Value(j.get<std::string>());
    case json::value_t::array: {
      ValueArray out;
      for (const auto& item : j) {
        auto v = fromJsonValue(item);
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
      }
      return Value(std::move(out));
    }
    case json::value_t::object: {
      // A tag counts only as the sole key; {"$date":5,"a":1} is an ordinary dictionary with two
      // entries.
      if (j.size() == 1) {
        const auto first = j.begin();
        const std::string& key = first.key();
        const json& inner = first.value();
        // With anything but a string inside, "$data" falls through to an ordinary dictionary. A
        // malformed "$date" or "$real" fails instead.
        if (key == "$data" && inner.is_string()) {
          auto bytes = base64Decode(inner.get<std::string>());
          if (!bytes) return std::nullopt;
          return Value(std::move(*bytes));
        }
        if (key == "$date") {
          auto seconds = realFromJson(inner);
          if (!seconds) return std::nullopt;
          return Value(DateValue{*seconds});
        }
        if (key == "$real") {
          // Passes the whole object, because realFromJson looks for the tag itself.
          auto real = realFromJson(j);
          if (!real) return std::nullopt;
          return Value(*real);
        }
        // Keys in the wrapper are taken literally at this level: {"$dict":{"$date":5}} is a
        // dictionary whose "$date" is the integer 5.
        if (key == "$dict" && inner.is_object()) {
          ValueDictionary out;
          for (const auto& [k, item] : inner.items()) {
            auto v = fromJsonValue(item);
            if (!v) return std::nullopt;
            out.emplace(k, std::move(*v));
          }
          return Value(std::move(out));
        }
      }
      ValueDictionary out;
      for (const auto& [k, item] : j.items()) {
        auto v = fromJsonValue(item);
        if (!v) return std::nullopt;
        out.emplace(k, std::move(*v));
      }
      return Value(std::move(out));
    }
    default:
      return std::nullopt;  // null and binary have no property-list kind
  }
}

}  // namespace

std::optional<bool> Value::boolValue() const {
  if (const auto* v = as<bool>()) return *v;
  return std::nullopt;
}

std::optional<bool> Value::bridgedBool() const {
  if (const auto* v = as<bool>()) return *v;
  if (const auto* i = as<std::int64_t>(); i && (*i == 0 || *i == 1)) return *i == 1;
  if (const auto* d = as<double>(); d && (*d == 0.0 || *d == 1.0)) return *d == 1.0;
  return std::nullopt;
}

std::optional<bool> Value::coercedBool() const {
  if (const auto* v = as<bool>()) return *v;
  if (const auto* i = as<std::int64_t>()) return *i != 0;
  if (const auto* d = as<double>()) return *d != 0.0;
  const auto* text = as<std::string>();
  if (!text) return std::nullopt;
  if (equalsIgnoringCase(*text, "yes") || equalsIgnoringCase(*text, "true")) return true;
  if (equalsIgnoringCase(*text, "no") || equalsIgnoringCase(*text, "false")) return false;
  // Reached by text that is none of the four words: "12abc" is true, "0" and "maybe" are false.
  return leadingInteger(*text) != 0;
}

std::optional<std::int64_t> Value::coercedInteger() const {
  if (const auto* v = as<bool>()) return *v ? 1 : 0;
  if (const auto* i = as<std::int64_t>()) return *i;
  if (const auto* d = as<double>()) return flooredInteger(*d);
  if (const auto* text = as<std::string>()) return leadingInteger(*text);
  return std::nullopt;
}

std::optional<std::int64_t> Value::integerValue() const {
  if (const auto* v = as<std::int64_t>()) return *v;
  // 3.0 reads as 3 and 3.5 as absent; isIntegral also keeps the cast within range.
  if (const auto* d = as<double>(); d && isIntegral(*d)) return static_cast<std::int64_t>(*d);
  return std::nullopt;
}

std::optional<double> Value::doubleValue() const {
  if (const auto* v = as<double>()) return *v;
  if (const auto* i = as<std::int64_t>()) return static_cast<double>(*i);
  return std::nullopt;
}

std::optional<std::string> Value::stringValue() const {
  if (const auto* v = as<std::string>()) return *v;
  return std::nullopt;
}

// Walks with its own list of pending values, so a very deep value cannot exhaust the call stack.
// The outermost container is level 1 and plain values add none: with a limit of 1, [1] passes and
// [[1]] fails.
bool Value::isWithinDepth(int maxDepth) const {
  std::vector<std::pair<const Value*, int>> pending{{this, 0}};
  while (!pending.empty()) {
    // Copies the pair, because pop_back destroys the element it came from.
    const auto [value, depth] = pending.back();
    pending.pop_back();
    if (const auto* array = value->as<ValueArray>()) {
      if (depth + 1 > maxDepth) return false;
      for (const auto& item : *array) pending.emplace_back(&item, depth + 1);
    } else if (const auto* dictionary = value->as<ValueDictionary>()) {
      if (depth + 1 > maxDepth) return false;
      for (const auto& [_, item] : *dictionary) pending.emplace_back(&item, depth + 1);
    }
  }
  return true;
}

std::string Value::toJson(bool pretty) const {
  if (!isWithinDepth()) return "null";
  // An indent of -1 writes one compact line. Bytes that are not valid UTF-8 are written as the
  // replacement character, where the default handler would throw.
  return toJsonValue(*this).dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

std::optional<Value> Value::fromJson(const std::string& text) {
  // Before the parser: its tree, our conversion and the tree's copies all recurse by depth.
  // The "$" tags add at most one level per level and two at a leaf.
  if (!JsonNesting::isWithin(text, 2 * kMaxDepth + 2)) return std::nullopt;
  // With exceptions turned off, bad text gives a discarded value.
  const json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  auto value = fromJsonValue(parsed);
  // The text limit of 2 * 256 + 2 = 514 leaves room for tags, so 300 plain nested arrays can get
  // this far and are refused here.
  if (value && !value->isWithinDepth()) return std::nullopt;
  return value;
}

}  // namespace platform
