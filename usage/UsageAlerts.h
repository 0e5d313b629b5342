#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace usage {

namespace UsageAlerts {

// What has fired for one limit in the current filling of it.
struct Latch {
  bool firedWarn = false;
  bool firedCritical = false;

  friend bool operator==(const Latch&, const Latch&) = default;
};

// The stored map from metric id to latch: one JSON object of {"firedWarn", "firedCritical"}
// objects. Decoding fails as a whole when any latch lacks a key or holds another type.
[[nodiscard]] std::optional<std::string> encodeLatches(const std::map<std::string, Latch>& latches);
[[nodiscard]] std::optional<std::map<std::string, Latch>> decodeLatches(std::string_view json);

}  // namespace UsageAlerts

}  // namespace usage
