/*
 * Opens another application's menu bar item from the console. The command refreshes the manager's
 * cache, chooses one item from its list by bundle and optional detail, and asks the manager to
 * open it. The refresh comes first so that the choice rests on current frames and hidden flags.
 */
#include "tools/quorvel/PickConsole.h"

#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/Accessibility.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using BarItem = DodiRerBarItem;

// Hidden: behind the hide, parked left of the screen, or in the system's overflow (below the bar).
bool looksHidden(const BarItem& item) {
  constexpr double kMainBarBelowY = 5;
  // Any one of the three signs is enough. An item at x = -30 and 24 wide ends at -6 and counts as
  // hidden; one with its top at y = 5 already counts as below the bar, one at 0 does not.
  return item.hidden || item.frame.maxX() <= 0 || item.frame.minY() >= kMainBarBelowY;
}

// The owner's item a drop-down row would open: the detail's when one is given, a hidden one
// before one that stands on the bar.
std::optional<BarItem> itemToPick(const std::vector<BarItem>& items, const std::string& bundleID,
                                  const std::optional<std::string>& detail) {
  std::optional<BarItem> chosen;
  for (const auto& item : items) {
    // Without a detail each item of the bundle is a candidate; with one, an item that has no
    // detail never matches.
    if (item.bundleID != bundleID || (detail && item.detail != detail)) continue;
    // The first hidden match ends the search, while a visible one is only remembered. Given a
    // visible item and then a hidden one, the hidden one is returned; given two visible ones, the
    // first.
    if (looksHidden(item)) return item;
    if (!chosen) chosen = item;
  }
  return chosen;
}

}  // namespace

void addPickCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand("pick", "pick BUNDLE [DETAIL]", "open another application's hidden item as a drop-down row does",
                     [output, manager](const std::vector<std::string>& args, Console::Done done) {
                       if (args.size() < 2 || args.size() > 3) {
                         output("usage: pick BUNDLE [DETAIL]");
                         done();
                         return;
                       }
                       const std::string& bundleID = args[1];
                       const std::optional<std::string> detail =
                           args.size() == 3 ? std::optional(args[2]) : std::nullopt;
                       DodiRerManagerController& controller = manager();
                       // Has to run before listItems is read below, or the choice would be made
                       // from the earlier cache.
                       controller.refreshCache();
                       const auto item = itemToPick(controller.listMemory().listItems(), bundleID, detail);
                       if (!item) {
                         output("no item of " + bundleID + (detail ? " with detail " + *detail : "") + " is known" +
                                (platform::Accessibility::isProcessTrusted() ? "" : " (not trusted: try trust on)"));
                         done();
                         return;
                       }
                       // Passes the chosen item's own detail, not the typed one, so a pick by
                       // bundle alone still names one particular item.
                       controller.openItem(item->bundleID, item->detail, item->identifier, item->frame.minX(), false);
                       output("picked " + item->bundleID + " " + item->detail.value_or("no detail") + " at " +
                              std::to_string(static_cast<long long>(item->frame.minX())));
                       done();
                     });
}
