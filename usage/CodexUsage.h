#pragma once

#include "platform/Time.h"

#include <optional>
#include <string>

namespace usage {

// One reading of Codex's usage limits: its first and second windows as Codex reports them.
struct CodexUsage {
  double primaryPercent = 0;  // as reported, not clamped; 0 when the window is absent
  std::optional<platform::Date> primaryResetsAt;
  int primaryWindowMinutes = 0;
  double secondaryPercent = 0;
  std::optional<platform::Date> secondaryResetsAt;
  int secondaryWindowMinutes = 0;
  std::optional<std::string> planType;
  // The log line's time stamp, or the moment of the live call.
  std::optional<platform::Date> asOf;
  // The family of limits the reading belongs to.
  std::optional<std::string> limitId;
  std::optional<std::string> limitName;

  friend bool operator==(const CodexUsage&, const CodexUsage&) = default;
};

}  // namespace usage
