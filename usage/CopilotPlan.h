#pragma once

#include "app/RawValue.h"

#include <optional>
#include <string_view>

// The user's Copilot plan, kept by the settings store under its raw value.
enum class CopilotPlan { free, student, pro, proPlus, max };

template <>
struct RawValues<CopilotPlan> {
  static constexpr RawValueTable<CopilotPlan, 5> cases{{
      {CopilotPlan::free, "free"},
      {CopilotPlan::student, "student"},
      {CopilotPlan::pro, "pro"},
      {CopilotPlan::proPlus, "proPlus"},
      {CopilotPlan::max, "max"},
  }};
};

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
