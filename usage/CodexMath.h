#pragma once

#include "platform/Time.h"
#include "usage/CodexUsage.h"
#include "usage/CodexWindow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace usage {

class ISOParser;

// The records' shared rules: Codex's session-log lines and live answers to readings, the
// choice of the reading to show, and the window labels and durations.
namespace CodexMath {

// A reset field as found in JSON: missing (or of another type), a number, or a string.
using ResetValue = std::variant<std::monostate, double, std::string>;

// Seconds since 1970 as a number or decimal text; other text as an ISO 8601 time stamp.
[[nodiscard]] std::optional<platform::Date> codexResetDate(const ResetValue& value, const ISOParser& iso);

// A "token_count" log line to a reading; none for any other line.
[[nodiscard]] std::optional<CodexUsage> parseCodexLine(std::string_view line, const ISOParser& iso);

// The reading to show from one log file's lines, oldest first: the newest "codex" one, else
// the newest of any other family, leaving out the model-inference and reserve families.
[[nodiscard]] std::optional<CodexUsage> latestCodexUsage(const std::vector<std::string_view>& lines, const ISOParser& iso);

// The live usage answer (a JSON object's text) to a reading, always of the "codex" family.
[[nodiscard]] std::optional<CodexUsage> codexLiveUsage(std::string_view answer, const ISOParser& iso,
                                                       std::optional<platform::Date> asOf);

// How many banked limit resets the live answer says are left.
[[nodiscard]] std::optional<std::int64_t> codexResetsAvailable(std::string_view answer);

// Windows with a length, one per length (the first wins), shortest first.
[[nodiscard]] std::vector<CodexWindow> codexPresentWindows(const std::vector<CodexWindow>& windows);

struct CardLabel {
  std::string label;
  std::string symbol;
};
[[nodiscard]] CardLabel codexCardLabel(int windowMinutes);

// "2d 5h", "3h 7m", "42m".
[[nodiscard]] std::string compactDaysHours(double seconds);

}  // namespace CodexMath
}  // namespace usage
