#pragma once

#include "platform/Time.h"
#include "usage/ClaudeSource.h"
#include "usage/TokenBreakdown.h"

#include <cstdint>
#include <optional>
#include <string>

namespace usage {

// One display-ready Claude Code reading, live (from the usage screen) or estimated (from the
// local logs). Percents are used shares in whole percent.
struct ClaudeView {
  std::optional<int> headlinePercent;
  std::optional<platform::Date> sessionResetAt;
  std::optional<int> weeklyAllPercent;
  std::optional<int> weeklyOpusPercent;
  std::optional<int> weeklySonnetPercent;
  std::optional<int> weeklyFablePercent;
  // Reset wording as Claude Code prints it.
  std::optional<std::string> sessionResets;
  std::optional<std::string> weeklyResets;
  std::string planLabel;
  ClaudeSource source = ClaudeSource::live;
  std::optional<std::string> note;
  std::optional<std::int64_t> estUsed;
  std::optional<std::int64_t> estCap;
  // When the live reading was taken.
  std::optional<platform::Date> capturedAt;
  std::optional<TokenBreakdown> sessionTokens;

  friend bool operator==(const ClaudeView&, const ClaudeView&) = default;
};

}  // namespace usage
