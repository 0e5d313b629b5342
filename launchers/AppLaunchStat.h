#pragma once

#include "platform/Time.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// How often, and when last, the user opened one application from quick search.
struct AppLaunchStat {
  std::int64_t count = 0;
  platform::Date lastLaunched = 0;

  friend bool operator==(const AppLaunchStat&, const AppLaunchStat&) = default;

  // The stored table: one JSON object whose members are the lower-cased names, each an
  // object of "count" (integer) and "lastLaunched" (seconds since 2001). Decoding fails as a
  // whole when any entry lacks a field or holds another type.
  [[nodiscard]] static std::optional<std::string> encodeTable(const std::map<std::string, AppLaunchStat>& table);
  [[nodiscard]] static std::optional<std::map<std::string, AppLaunchStat>> decodeTable(std::string_view json);
};
