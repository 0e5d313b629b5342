#pragma once

#include "app/RawValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace usage {

// How a badge headline joins its percent and its time.
enum class BadgeFormat { percent, percentTime, timeLeft };

// The headline body. Short headlines, used when two providers share the badge, never carry
// a time under `percentTime`.
std::string body(BadgeFormat format, std::string_view percent, const std::optional<std::string>& time, bool isShort);

}  // namespace usage

template <>
struct RawValues<usage::BadgeFormat> {
  static constexpr RawValueTable<usage::BadgeFormat, 3> cases{{
      {usage::BadgeFormat::percent, "percent"},
      {usage::BadgeFormat::percentTime, "percentTime"},
      {usage::BadgeFormat::timeLeft, "timeLeft"},
  }};
};
