#include "tools/quorvel/UsageConsole.h"

#include "app/launch/AppDelegate.h"
#include "platform/Clock.h"
#include "usage/UsageTrackerController.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string seconds(double value) { return std::to_string(static_cast<long long>(std::ceil(value))) + " s"; }

std::string percent(const std::optional<int>& value) { return value ? std::to_string(*value) + "%" : "-"; }

std::string claudeLine(const usage::UsageSnapshot* snapshot) {
  if (!snapshot || !snapshot->claude) return "claude: no reading";
  const usage::ClaudeView& view = *snapshot->claude;
  std::string line = std::string("claude: ") + (view.source == usage::ClaudeSource::live ? "live" : "estimated") +
                     " (" + view.planLabel + "), session " + percent(view.headlinePercent) + ", weekly " +
                     percent(view.weeklyAllPercent);
  if (view.note) line += ", note \"" + *view.note + "\"";
  return line;
}

std::string codexLine(const usage::UsageSnapshot* snapshot) {
  if (!snapshot || !snapshot->codex) return "codex: no reading";
  const usage::CodexView& view = *snapshot->codex;
  return "codex: " + std::to_string(view.primaryPercent) + "% of " + std::to_string(view.primaryWindowMinutes) +
         " min, " + std::to_string(view.secondaryPercent) + "% of " + std::to_string(view.secondaryWindowMinutes) +
         " min";
}

std::vector<std::string> stateLines(const usage::UsageTrackerController& tracker) {
  const double now = platform::Clock::now();
  const usage::UsageSnapshot* snapshot = tracker.snapshot() ? &*tracker.snapshot() : nullptr;
  std::vector<std::string> lines{claudeLine(snapshot), codexLine(snapshot)};
  const auto backoff = tracker.liveBackoffUntil();
  lines.push_back("back-off: " + (backoff && *backoff > now ? seconds(*backoff - now) + " left" : std::string("none")));
  lines.push_back("failures in a row: " + std::to_string(tracker.consecutiveLiveFailures()));
  lines.push_back("next interval: " + seconds(tracker.nextInterval()) + (tracker.isActive() ? "" : " (inactive)"));
  const auto last = tracker.lastScan();
  lines.push_back("last scan: " + (last ? seconds(now - *last) + " ago" : std::string("never")) +
                  (tracker.isScanning() ? " (a scan is running)" : ""));
  return lines;
}

}  // namespace

void addUsageCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app) {
  console.addCommand("usage", "usage refresh|state", "refresh usage as the popover's button does, or print the tracker's state",
                     [output, app](const std::vector<std::string>& args, Console::Done done) {
                       const std::string choice = args.size() == 2 ? args[1] : "";
                       usage::UsageTrackerController* tracker = app().usageTracker.get();
                       if (choice != "refresh" && choice != "state") {
                         output("usage: usage refresh|state");
                       } else if (!tracker) {
                         output("usage: the usage item is off");
                       } else if (choice == "refresh") {
                         const bool wasScanning = tracker->isScanning();
                         tracker->refresh(true);
                         output(wasScanning ? "usage: a scan is already running; the failure count is cleared"
                                            : "usage: refreshing");
                       } else {
                         for (const auto& line : stateLines(*tracker)) output("usage: " + line);
                       }
                       done();
                     });
}
