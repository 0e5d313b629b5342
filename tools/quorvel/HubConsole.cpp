/*
 * Extends the `panel` command with the word `hub`, which opens the hub's drop-down by a click and
 * describes it. Other words go to the action that was registered under `panel` before, so this has
 * to run after that registration. The click and the description are separate main-queue entries,
 * the second one delayed so that the panel can open in between.
 */
#include "tools/quorvel/HubConsole.h"

#include "app/RowsPanelController.h"
#include "launch/AppDelegate.h"
#include "launch/panels/LaunchPanels.h"
#include "menu-bar/own-icons/DodiRerHubController.h"
#include "platform/MainQueue.h"
#include "platform/StatusItem.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/OwnButtonPoint.h"
#include "tools/quorvel/RowsPanelText.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kSettleSeconds = 0.3;
constexpr const char* kUsage = "usage: panel hub [FILE.png]";

// The hub item's middle where the user sees it, while the hub stands on the bar.
std::optional<platform::Point> hubMiddle(const AppDelegate& app) {
  const DodiRerHubController* hub = app.dodiRerHub();
  // The tests run left to right, each one guarding the next access: no hub, no item, or an item
  // that is hidden. Any of them gives no point to click.
  if (!hub || !hub->statusItem || !hub->statusItem->isVisible()) return std::nullopt;
  return ownButtonMiddle(hub->statusItem->button());
}

}  // namespace

void addHubCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app) {
  // Read before the name is registered again, so it holds the earlier handler; it may be empty.
  auto before = console.commandAction("panel");
  console.addCommand(
      "panel", "panel rows|hub [FILE.png]", "open a panel under its status item (and picture it)",
      [output, app, before](const std::vector<std::string>& args, Console::Done done) {
        if (args.size() < 2 || args[1] != "hub") {
          if (before) return before(args, std::move(done));
          output(kUsage);
          return done();
        }
        if (args.size() > 3) {
          output(kUsage);
          return done();
        }
        std::optional<std::string> file;
        if (args.size() == 3) file = args[2];
        AppDelegate& delegate = app();
        // A panel that is already shown is described at once, with neither a click nor a wait.
        if (delegate.panels().rowsPanel().shown) {
          describeRowsPanel(delegate.panels().rowsPanel(), "hub panel", output, file);
          return done();
        }
        const auto middle = hubMiddle(delegate);
        if (!middle) {
          output("the hub is not on the bar (no feature is in it: settings.appsInHub and the like)");
          return done();
        }
        platform::MainQueue::async([point = *middle] { sim::Driver().postClick(point); });
        // `done` moves into the closure, so the command ends after the description. `app` is
        // called again there, as the local reference does not outlive this handler.
        platform::MainQueue::asyncAfter(kSettleSeconds, [output, app, file, done = std::move(done)] {
          describeRowsPanel(app().panels().rowsPanel(), "hub panel", output, file);
          done();
        });
      });
}
