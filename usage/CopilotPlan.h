#pragma once

#include "app/RawValue.h"

#include <optional>
#include <string_view>

namespace usage {

// The user's Copilot plan, kept by the settings store under its raw value.
enum class CopilotPlan { free, student, pro, proPlus, max };

constexpr std::string_view label(CopilotPlan plan) {
  switch (plan) {
    case CopilotPlan::free: return "Free";
    case CopilotPlan::student: return "Student";
    case CopilotPlan::pro: return "Pro";
    case CopilotPlan::proPlus: return "Pro+";
    case CopilotPlan::max: return "Max";
  }
  return {};
}

// Premium-request units per billing month; the free plan has none.
constexpr std::optional<int> allowance(CopilotPlan plan) {
  switch (plan) {
    case CopilotPlan::free: return std::nullopt;
    case CopilotPlan::student: return 200;
    case CopilotPlan::pro: return 1500;
    case CopilotPlan::proPlus: return 7000;
    case CopilotPlan::max: return 20000;
  }
  return std::nullopt;
}

}  // namespace usage

template <>
struct RawValues<usage::CopilotPlan> {
  static constexpr RawValueTable<usage::CopilotPlan, 5> cases{{
      {usage::CopilotPlan::free, "free"},
      {usage::CopilotPlan::student, "student"},
      {usage::CopilotPlan::pro, "pro"},
      {usage::CopilotPlan::proPlus, "proPlus"},
      {usage::CopilotPlan::max, "max"},
  }};
};
