/*
 * Holds the rules for usage alerts: metrics reads the limits from a snapshot, step decides whether
 * a reading should post, and notification words the result. The functions keep no state; step
 * takes a latch and returns the next one, which has to be passed in with the following reading for
 * an alert not to repeat. The encode and decode pair carries latches through JSON between runs.
 */
#include "usage/UsageAlerts.h"

#include "app/JsonWriter.h"
#include "usage/CodexMath.h"
#include "usage/UsageSnapshot.h"

#include <nlohmann/json.hpp>

namespace usage {

namespace UsageAlerts {

namespace {

std::optional<int> codexWindowPercent(const std::optional<CodexView>& view, CodexWindowKind kind) {
  if (!view) return std::nullopt;
  const auto windows = view->windows();
  // Windows are told apart by length in minutes: 5 hours is 300, 7 days is 10,080. No window of
  // that length means no reading, not zero percent.
  const int wanted = kind == CodexWindowKind::fiveHour ? 300 : 10'080;
  for (const CodexWindow& window : CodexMath::codexPresentWindows({windows.begin(), windows.end()})) {
    if (window.windowMinutes == wanted) return window.percent;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Metric> metrics(const UsageSnapshot& snapshot) {
  const auto& claude = snapshot.claude;
  // The ids also key the latch map and go into notification identifiers, so renaming one orphans
  // its stored latch.
  return {
      {"claude.session", "Claude session limit", claude ? claude->headlinePercent : std::nullopt,
       claude ? claude->sessionResets : std::nullopt},
      {"claude.weekly", "Claude weekly limit", claude ? claude->weeklyAllPercent : std::nullopt,
       claude ? claude->weeklyResets : std::nullopt},
      {"codex.primary", "Codex 5-hour limit", codexWindowPercent(snapshot.codex, CodexWindowKind::fiveHour), std::nullopt},
      {"codex.weekly", "Codex weekly limit", codexWindowPercent(snapshot.codex, CodexWindowKind::weekly), std::nullopt},
  };
}

NotificationText notification(const Metric& metric, Level level, int percent) {
  NotificationText out;
  out.title = metric.title + " at " + std::to_string(percent) + "%";
  out.body = level == Level::warning ? "Heads up - you're approaching this limit." : "Almost out - you may be cut off soon.";
  if (metric.resetText) out.body += " " + *metric.resetText;
  return out;
}

// Fires each level once per filling. Readings of 70, 82, 78, 85, 96 post a warning at 82 and a
// critical at 96; 78 is not below 75, so the latch holds and 85 stays silent. A later 74 clears
// it.
LatchStep step(std::optional<int> percent, Latch before) {
  // A missing reading keeps the latch, so a gap in the data can't cause a second alert.
  if (!percent) return {std::nullopt, before};
  const int p = *percent;
  if (p < kClearBelowPercent) return {std::nullopt, Latch{}};
  if (p >= kCriticalPercent) {
    if (before.firedCritical) return {std::nullopt, before};
    // Marks the warning as fired too: a jump from 70 to 96 posts only the critical, and falling
    // back to 85 posts no warning.
    return {Level::critical, Latch{true, true}};
  }
  if (p >= kWarnPercent && !before.firedWarn) return {Level::warning, Latch{true, before.firedCritical}};
  return {std::nullopt, before};
}

std::optional<std::string> encodeLatches(const std::map<std::string, Latch>& latches) {
  JsonWriter writer;
  writer.beginObject();
  for (const auto& [id, latch] : latches) {
    writer.key(id).beginObject();
    writer.key("firedWarn").boolean(latch.firedWarn);
    writer.key("firedCritical").boolean(latch.firedCritical);
    writer.endObject();
  }
  writer.endObject();
  return writer.finish();
}

std::optional<std::map<std::string, Latch>> decodeLatches(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value, which the is_object test below
  // rejects.
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  std::map<std::string, Latch> out;
  for (const auto& [id, object] : parsed.items()) {
    if (!object.is_object()) return std::nullopt;
    const auto warn = object.find("firedWarn");
    const auto critical = object.find("firedCritical");
    if (warn == object.end() || critical == object.end() || !warn->is_boolean() || !critical->is_boolean()) {
      return std::nullopt;
    }
    out[id] = Latch{warn->get<bool>(), critical->get<bool>()};
  }
  return out;
}

}  // namespace UsageAlerts

}  // namespace usage
