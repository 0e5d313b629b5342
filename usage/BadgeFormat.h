#pragma once

#include "app/RawValue.h"

#include <optional>
#include <string>
#include <string_view>

// How a badge headline joins its percent and its time.
enum class BadgeFormat { percent, percentTime, timeLeft };

template <>
struct RawValues<BadgeFormat> {
  static constexpr RawValueTable<BadgeFormat, 3> cases{{
      {BadgeFormat::percent, "percent"},
      {BadgeFormat::percentTime, "percentTime"},
      {BadgeFormat::timeLeft, "timeLeft"},
  }};
};

// The headline body. Short headlines, used when two providers share the badge, never carry
// a time under `percentTime`.
std::string body(BadgeFormat format, std::string_view percent, const std::optional<std::string>& time, bool isShort);
