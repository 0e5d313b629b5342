#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace usage {

// One recent five-hour session as the history views list it.
struct UsageHistorySessionRow {
  std::string label;
  // The session's token total; none when it has no tokens.
  std::optional<std::string> detail;
  // A measured percent, an approximate one, or a dash.
  std::string peakText;
  std::optional<std::string> weeklyText;
  // The measured peak from 0 to 1 for the row's bar; none when approximate or missing.
  std::optional<double> fraction;
  bool isCurrent = false;
  // Live readings within the session; 0 for one known only from the logs.
  std::int64_t sampleCount = 0;

  friend bool operator==(const UsageHistorySessionRow&, const UsageHistorySessionRow&) = default;
};

}  // namespace usage
