/*
 * Gives each of the five verdicts on a usage screen a fixed string through the RawValues
 * specialization. The table length is written out, so a new status needs a new row and a larger
 * count.
 */
#pragma once

#include "app/RawValue.h"

#include <string_view>

namespace usage {

// What kind of screen the usage command printed.
enum class ClaudeProbeStatus { ok, needsLogin, subscriptionOnly, rateLimited, parseFailed };

}  // namespace usage

template <>
struct RawValues<usage::ClaudeProbeStatus> {
  static constexpr RawValueTable<usage::ClaudeProbeStatus, 5> cases{{
      {usage::ClaudeProbeStatus::ok, "ok"},
      {usage::ClaudeProbeStatus::needsLogin, "needsLogin"},
      {usage::ClaudeProbeStatus::subscriptionOnly, "subscriptionOnly"},
      {usage::ClaudeProbeStatus::rateLimited, "rateLimited"},
      {usage::ClaudeProbeStatus::parseFailed, "parseFailed"},
  }};
};
