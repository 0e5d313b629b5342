/*
 * Runs the `usage` choices that click the status item or open windows: `click`, `history` and
 * `subscription`. These depend on the main queue, so who calls done() differs: click() and
 * subscription() take it over and finish later from a queued block, while the other paths in run()
 * finish at once. The caller asks handles() first and then passes done to run(), which sees to it
 * from there.
 */
#include "tools/quorvel/UsageWindowsConsole.h"

#include "tools/quorvel/OwnButtonPoint.h"

#include "app/AppSettings.h"
#include "app/RowsPanelController.h"
#include "platform/DateFormat.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"
#include "usage/ManualSubscriptionEditor.h"
#include "usage/ManualSubscriptionStorage.h"
#include "usage/UsageHistoryWindowController.h"
#include "usage/UsageTrackerController.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// Delay between queueing a click and reading its effect on the popover and the command rows.
constexpr double kSettleSeconds = 0.3;

// Reads the list afresh from the settings store on each call; a missing value gives an empty list.
std::vector<usage::ManualSubscription> storedSubscriptions() {
  const auto data = AppSettings::shared().store().data("settings.aiManualSubscriptions");
  if (!data) return {};
  return usage::decodeManualSubscriptions(std::string(data->begin(), data->end()));
}

// Parses a position counted from 1. The whole text must be digits: "2" gives 2, while "2x", "-1",
// "0", an empty text and a number too large for size_t give nullopt.
std::optional<std::size_t> position(const std::string& text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

// Puts one subscription on one line. Optional fields without a value print "-", so a used percent
// of 0 stays distinguishable as "0%".
std::string describe(const usage::ManualSubscription& s) {
  std::string line = "id " + s.id + ", provider \"" + s.providerName + "\", plan \"" + s.planName + "\", " +
                     std::string(usage::title(s.billingCycle));
  line += ", resets " + (s.resetDate ? platform::DateFormat::format(*s.resetDate, "yyyy-MM-dd") : std::string("-"));
  line += ", cost " + (s.monthlyCostUSD ? usage::manualCostFieldText(s.monthlyCostUSD) : std::string("-"));
  line += ", used " + (s.manualUsedPercent ? std::to_string(*s.manualUsedPercent) + "%" : std::string("-"));
  line += ", remaining " + (s.manualRemaining ? "\"" + *s.manualRemaining + "\"" : std::string("-"));
  line += ", notes \"" + s.notes + "\"";
  return line;
}

// Passes a null button on when there is no status item, so both cases are left to
// ownButtonMiddle().
std::optional<platform::Point> itemMiddle(const usage::UsageTrackerController& tracker) {
  return ownButtonMiddle(tracker.statusItem() ? tracker.statusItem()->button() : nullptr);
}

void click(const std::vector<std::string>& args, const Console::Output& output, usage::UsageTrackerController& tracker,
           Console::Done done) {
  const std::string kind = args.size() == 3 ? args[2] : "";
  const auto middle = itemMiddle(tracker);
  if (!middle) {
    output("usage: the usage item is not on the bar");
    done();
    return;
  }
  const bool right = kind == "right";
  // `control` is a left click with the control modifier, not a right click; a plain `click` has
  // neither.
  const std::uint64_t modifiers = kind == "control" ? platform::ModifierFlag::control : 0;
  // The point is copied into the block, as `middle` is gone by the time the main queue runs it.
  platform::MainQueue::async([point = *middle, right, modifiers] {
    sim::Driver().postClick(point, right ? sim::MouseButton::right : sim::MouseButton::left, modifiers);
  });
  // The tracker may be destroyed before the delayed block runs, so it is held weakly and looked up
  // again there.
  platform::WeakRef<usage::UsageTrackerController> alive(&tracker);
  platform::MainQueue::asyncAfter(kSettleSeconds, [output, done = std::move(done), alive] {
    if (usage::UsageTrackerController* self = alive.get()) {
      output(std::string("usage: popover ") + (self->popover().isShown() ? "shown" : "closed") + ", command rows " +
             (self->commandPanel().shown ? "shown" : "closed"));
    }
    // Outside the check on purpose: the command must finish even when the tracker is gone and
    // there is nothing to print.
    done();
  });
}

void subscription(const std::vector<std::string>& args, const Console::Output& output, Console::Done done) {
  const auto stored = storedSubscriptions();
  // Stays empty when the words fit neither form, which leads to the usage line below.
  std::optional<usage::ManualSubscription> subject;
  bool isNew = true;
  if (args.size() == 2 || (args.size() == 3 && args[2] == "new")) {
    usage::ManualSubscription custom;
    // A new entry starts from the id "custom" and is seeded with the stored list at hand.
    custom.id = "custom";
    subject = usage::seededManualSubscription(custom, stored);
  } else if (args.size() == 4 && args[2] == "edit") {
    const auto at = position(args[3]);
    // N may equal the stored count: with 2 stored, 2 edits stored[1] and 3 is refused. position()
    // already excludes 0, so the subtraction below cannot wrap.
    if (!at || *at > stored.size()) {
      output("usage: no stored subscription " + args[3] + " (" + std::to_string(stored.size()) + " stored)");
      done();
      return;
    }
    subject = stored[*at - 1];
    isNew = false;
  }
  if (!subject) {
    output("usage: usage subscription [new|edit N]");
    done();
    return;
  }
  output(std::string("usage: editor open (") + (isNew ? "new" : "edit") + ")");
  // The editor opens on the main queue's next turn; the command finishes once its panel is up,
  // so later commands run inside its modal loop.
  platform::MainQueue::async([output, done = std::move(done), subject = *subject, isNew]() mutable {
    usage::ManualSubscriptionEditor editor(subject, isNew);
    // Must be queued before runModal(), which returns only when the editor is finished; queued
    // after it, done() would hold back the commands meant to drive the open editor.
    platform::MainQueue::async(std::move(done));
    const auto result = editor.runModal();
    // An empty result means the editor was cancelled. A result is only printed here, not stored by
    // this code.
    output(result ? "usage: subscription " + describe(*result) : std::string("usage: subscription cancelled"));
  });
}

}  // namespace

namespace UsageWindowsConsole {

// Looks at the choice word alone, so a malformed `usage click left` is also claimed and gets its
// usage line from run().
bool handles(const std::vector<std::string>& args) {
  if (args.size() < 2) return false;
  return args[1] == "click" || args[1] == "history" || args[1] == "subscription";
}

// Needs at least two words, which handles() guarantees. `tracker` may be null; `subscription`
// works without it.
void run(const std::vector<std::string>& args, const Console::Output& output, usage::UsageTrackerController* tracker,
         Console::Done done) {
  const std::string& choice = args[1];
  if (choice == "subscription") {
    subscription(args, output, std::move(done));
    return;
  }
  const bool clickShape = choice == "click" && (args.size() == 2 || (args.size() == 3 && (args[2] == "right" || args[2] == "control")));
  // The shape is checked before the tracker, so wrong words get the usage line even while the
  // usage item is off.
  if (!clickShape && !(choice == "history" && args.size() == 2)) {
    output("usage: usage click [right|control] | usage history");
  } else if (!tracker) {
    output("usage: the usage item is off");
  } else if (choice == "click") {
    click(args, output, *tracker, std::move(done));
    return;
  } else {
    tracker->openHistoryWindow();
    const auto controller = tracker->historyWindowController();
    // Both the controller and its window may be null after the open request; either one prints
    // "not shown".
    const platform::Window* window = controller ? controller->window() : nullptr;
    output(std::string("usage: history window ") + (window && window->isVisible() ? "shown" : "not shown"));
  }
  // Reached only by the paths that did not hand done over; the other two return above, so it is
  // not called twice.
  done();
}

}  // namespace UsageWindowsConsole
