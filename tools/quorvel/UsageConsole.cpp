/*
 * Registers the `usage` console command and builds the text it prints about the usage tracker. The
 * handler first offers the words to UsageWindowsConsole, which then owns the rest of the run,
 * including done(). Otherwise it checks the words, deals with `notify`, which needs no tracker,
 * and only then requires a tracker for the remaining choices. The line builders take the tracker
 * by const reference and return plain strings, to which the handler adds the "usage: " prefix.
 */
#include "tools/quorvel/UsageConsole.h"

#include "app/AppSettings.h"
#include "launch/AppDelegate.h"
#include "platform/Clock.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/UserNotificationCenter.h"
#include "platform/sim/ShellWorld.h"
#include "tools/quorvel/UsageLiveConsole.h"
#include "tools/quorvel/UsageWindowsConsole.h"
#include "usage/UsageAlerts.h"
#include "usage/UsageTrackerController.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Rounds up to whole seconds, so a short remaining time does not show as zero: 0.2 gives "1 s" and
// 59.2 gives "60 s".
std::string seconds(double value) { return std::to_string(static_cast<long long>(std::ceil(value))) + " s"; }

// A missing percent prints "-", which keeps it apart from a real reading of 0, printed as "0%".
std::string percent(const std::optional<int>& value) { return value ? std::to_string(*value) + "%" : "-"; }

// Accepts null for a tracker without a snapshot. That case and a snapshot without a Claude part
// give the same "no reading" line.
std::string claudeLine(const usage::UsageSnapshot* snapshot) {
  if (!snapshot || !snapshot->claude) return "claude: no reading";
  const usage::ClaudeView& view = *snapshot->claude;
  std::string line = std::string("claude: ") + (view.source == usage::ClaudeSource::live ? "live" : "estimated") +
                     " (" + view.planLabel + "), session " + percent(view.headlinePercent) + ", weekly " +
                     percent(view.weeklyAllPercent);
  if (view.note) line += ", note \"" + *view.note + "\"";
  return line;
}

// Like claudeLine(), accepts null. Each percent is printed with the length of its window in
// minutes, so 20 percent of a 300 minute window reads "20% of 300 min".
std::string codexLine(const usage::UsageSnapshot* snapshot) {
  if (!snapshot || !snapshot->codex) return "codex: no reading";
  const usage::CodexView& view = *snapshot->codex;
  return "codex: " + std::to_string(view.primaryPercent) + "% of " + std::to_string(view.primaryWindowMinutes) +
         " min, " + std::to_string(view.secondaryPercent) + "% of " + std::to_string(view.secondaryWindowMinutes) +
         " min";
}

// Collects the lines of `usage state`: both readings, then the refresh cycle, then the lines from
// UsageLiveConsole. The clock is read once, so the back-off and the age of the last scan are
// measured from the same moment.
std::vector<std::string> stateLines(const usage::UsageTrackerController& tracker) {
  const double now = platform::Clock::now();
  // Turns the optional snapshot into a pointer, null when there is none, which is the form the two
  // line builders expect. It points into the tracker's own snapshot and is used only for the next
  // line.
  const usage::UsageSnapshot* snapshot = tracker.snapshot() ? &*tracker.snapshot() : nullptr;
  std::vector<std::string> lines{claudeLine(snapshot), codexLine(snapshot)};
  const auto backoff = tracker.liveBackoffUntil();
  // An end time that has already passed counts as no back-off: with now at 100, an end at 130
  // prints "30 s left" and one at 90 prints "none".
  lines.push_back("back-off: " + (backoff && *backoff > now ? seconds(*backoff - now) + " left" : std::string("none")));
  lines.push_back("failures in a row: " + std::to_string(tracker.consecutiveLiveFailures()));
  lines.push_back("next interval: " + seconds(tracker.nextInterval()) + (tracker.isActive() ? "" : " (inactive)"));
  const auto last = tracker.lastScan();
  lines.push_back("last scan: " + (last ? seconds(now - *last) + " ago" : std::string("never")) +
                  (tracker.isScanning() ? " (a scan is running)" : ""));
  for (auto& line : UsageLiveConsole::stateLines(tracker)) lines.push_back(std::move(line));
  return lines;
}

// Joins with ", " and gives "none" for an empty list: {"a", "b"} becomes "a, b".
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out.empty() ? "none" : out;
}

// Lists what the badge shows: its text and leading entries, one line for each segment, and, when
// the status item exists, its width and tool tip.
std::vector<std::string> badgeLines(const usage::UsageTrackerController& tracker) {
  std::vector<std::string> lines{"text \"" + tracker.barText() + "\"", "leads " + joined(tracker.dodiRerPreview().leadIDs)};
  for (const auto& segment : tracker.badgeSegments()) {
    // The fill is a fraction printed as a rounded percent, so 0.5 gives " fill 50%". A segment
    // without a fill leaves that part out, while a fill of 0 still prints "0%".
    lines.push_back("segment \"" + segment.text + "\" " + std::string(rawValue(segment.shape)) +
                    (segment.fill ? " fill " + std::to_string(static_cast<int>(std::lround(*segment.fill * 100))) + "%" : ""));
  }
  // Both the item and its button may be null. The width needs only the item, the tool tip needs
  // both.
  if (const platform::StatusItem* item = tracker.statusItem()) {
    lines.push_back("width " + std::to_string(static_cast<long long>(std::lround(item->length()))) + " pt");
    if (const platform::StatusButton* button = item->button()) {
      std::string tip = button->toolTip();
      for (std::size_t at = tip.find('\n'); at != std::string::npos; at = tip.find('\n', at + 2)) tip.replace(at, 1, "\\n");
      lines.push_back("tooltip \"" + tip + "\"");
    }
  }
  return lines;
}

// Pairs each alert metric with the latch stored under its id. The percents come from the tracker's
// snapshot, but the latches come from the shared settings.
std::vector<std::string> alertLines(const usage::UsageTrackerController& tracker) {
  const AppSettings& settings = AppSettings::shared();
  std::vector<std::string> lines{std::string("alerts ") + (settings.flag("settings.usageAlertsEnabled", false) ? "on" : "off") +
                                 (tracker.alertNotifier().hasBundle() ? "" : " (no bundle identifier: nothing is posted)")};
  const auto latches = settings.usageAlertLatches();
  // Stands in when the tracker has no snapshot, so the metrics can still be asked for and listed.
  // It must outlive the loop's use of it.
  const usage::UsageSnapshot empty;
  for (const auto& metric : usage::UsageAlerts::metrics(tracker.snapshot() ? *tracker.snapshot() : empty)) {
    const auto latch = latches.find(metric.id);
    std::string fired = "none";
    // Critical is tested first, so a latch with both flags set reads "critical". A metric without
    // a stored latch keeps "none".
    if (latch != latches.end() && latch->second.firedCritical) fired = "critical";
    else if (latch != latches.end() && latch->second.firedWarn) fired = "warning";
    lines.push_back(metric.id + " " + percent(metric.percent) + ", fired " + fired);
  }
  return lines;
}

}  // namespace

void addUsageCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app) {
  console.addCommand("usage",
                     "usage refresh|state|badge|alerts|providers|popover|notify allow|deny|click [right|control]|"
                     "history|subscription [new|edit N]",
                     "refresh usage as the popover's button does, print the tracker's state, its badge, its alert "
                     "latches or the usage providers, open the usage popover as a click on the item does, or "
                     "answer the simulated notification permission; post a click on the item, open the Usage "
                     "History window, or run the manual subscription editor and print what it returns",
                     [output, app, &console](const std::vector<std::string>& args, Console::Done done) {
                       // Empty for a bare `usage`, which matches no choice and so ends in the
                       // usage line.
                       const std::string choice = args.size() >= 2 ? args[1] : "";
                       usage::UsageTrackerController* tracker = app().usageTracker();
                       // This comes before the null check on the tracker because run() takes the
                       // pointer and does that check itself. done is moved away here, so the
                       // handler must return without calling it.
                       if (UsageWindowsConsole::handles(args)) {
                         UsageWindowsConsole::run(args, output, tracker, std::move(done));
                         return;
                       }
                       // The word count is part of each test, so `usage state now` is refused, as
                       // is `usage notify` without an answer.
                       const bool known = (args.size() == 2 && (choice == "refresh" || choice == "state" ||
                                                                choice == "badge" || choice == "alerts" ||
                                                                choice == "providers" || choice == "popover")) ||
                                          (args.size() == 3 && choice == "notify" && (args[2] == "allow" || args[2] == "deny"));
                       if (!known) {
                         // The text comes from the console's own entry for this command. The
                         // handler holds the console by reference, so the console has to outlive
                         // it.
                         output(console.usageLine("usage"));
                       } else if (choice == "notify") {
                         // The simulated system's answer, also for questions already waiting.
                         const bool allow = args[2] == "allow";
                         // Answers the requests first and then sets the status in the shared
                         // simulated world, so both agree. Neither step touches the tracker, so
                         // this works with the usage item off.
                         sim::answerNotificationRequests(sim::NotificationAnswer{allow});
                         sim::ShellWorld::shared().notificationStatus = allow ? platform::NotificationAuthorizationStatus::authorized
                                                                              : platform::NotificationAuthorizationStatus::denied;
                         output(std::string("usage: notifications ") + (allow ? "allowed" : "denied"));
                       } else if (!tracker) {
                         output("usage: the usage item is off");
                       } else if (choice == "refresh") {
                         // Read before refresh() is called, because afterwards a scan started by
                         // this very call could not be told from one that was already running.
                         const bool wasScanning = tracker->isScanning();
                         tracker->refresh(true);
                         output(wasScanning ? "usage: a scan is already running; the failure count is cleared"
                                            : "usage: refreshing");
                       } else if (choice == "popover") {
                         // Opens the popover with a primary click on the item when it is closed; an open
                         // one stays open (`usage click` closes it).
                         platform::StatusButton* button = tracker->statusItem() ? tracker->statusItem()->button() : nullptr;
                         if (button && !tracker->popover().isShown()) button->performClick();
                         // Reads the popover again after the click, so the line gives the actual
                         // result; with no button to click it reports "closed" unless the popover
                         // was already open.
                         output(std::string("usage: popover ") + (tracker->popover().isShown() ? "shown" : "closed"));
                       } else if (choice == "badge") {
                         for (const auto& line : badgeLines(*tracker)) output("usage: badge " + line);
                       } else if (choice == "providers") {
                         for (const auto& line : UsageLiveConsole::providerLines(*tracker)) output("usage: provider " + line);
                       } else if (choice == "alerts") {
                         for (const auto& line : alertLines(*tracker)) output("usage: " + line);
                       } else {
                         // Only `state` is left at this point, as the other accepted words have
                         // branches above.
                         for (const auto& line : stateLines(*tracker)) output("usage: " + line);
                       }
                       done();
                     });
}
