#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace usage {

struct UsageSnapshot;

// Which Codex window an alert watches, by its length.
enum class CodexWindowKind { fiveHour, weekly };

namespace UsageAlerts {

// One alertable limit and how full it is now.
struct Metric {
  std::string id;
  std::string title;
  // Whole percent used; none without a reading.
  std::optional<int> percent;
  std::optional<std::string> resetText;

  friend bool operator==(const Metric&, const Metric&) = default;
};

enum class Level { warning, critical };

inline constexpr int kWarnPercent = 80;
inline constexpr int kCriticalPercent = 95;
inline constexpr int kClearBelowPercent = 75;

// Always the four limits, in order: Claude session, Claude weekly, Codex five-hour, Codex weekly.
[[nodiscard]] std::vector<Metric> metrics(const UsageSnapshot& snapshot);

struct NotificationText {
  std::string title;
  std::string body;
};
[[nodiscard]] NotificationText notification(const Metric& metric, Level level, int percent);

// What has fired for one limit in the current filling of it.
struct Latch {
  bool firedWarn = false;
  bool firedCritical = false;

  friend bool operator==(const Latch&, const Latch&) = default;
};

// The stored map from metric id to latch: one JSON object of {"firedWarn", "firedCritical"}
// objects. Decoding fails as a whole when any latch lacks a key or holds another type.
[[nodiscard]] std::optional<std::string> encodeLatches(const std::map<std::string, Latch>& latches);
[[nodiscard]] std::optional<std::map<std::string, Latch>> decodeLatches(std::string_view json);

// One limit's step of an evaluation: whether to post, and the latch afterwards.
struct LatchStep {
  std::optional<Level> post;
  Latch after;
};
[[nodiscard]] LatchStep step(std::optional<int> percent, Latch before);

}  // namespace UsageAlerts

}  // namespace usage
