/*
 * Adds the word `apps` to the console's `panel` command and prepares a simulated disk for the
 * launcher to list. The handler finds the Apps button, queues a simulated click on it if the panel
 * is closed, and prints the panel's state from a later main-queue turn. Any other word goes to the
 * `panel` action that was registered earlier, so that one has to be added to the console first.
 */
#include "tools/quorvel/AppsConsole.h"

#include "app/AppsPanelRowCell.h"
#include "launch/AppDelegate.h"
#include "launch/panels/LaunchPanels.h"
#include "launchers/AppsPanelController.h"
#include "app/FloatingListPanel.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/SearchField.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TableView.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/OwnButtonPoint.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// How long after queueing the click the panel is described.
constexpr double kSettleSeconds = 0.3;

// The Apps button's middle where the user sees it, in global points (top-left of the main
// display, y down).
std::optional<platform::Point> appsButtonMiddle(AppDelegate& app) {
  return ownButtonMiddle(app.appsItem() ? app.appsItem()->button() : nullptr);
}

// Prints the state the panel has at this moment; coordinates are cut to whole points.
void describePanel(AppsPanelController& panel, const Console::Output& output) {
  if (!panel.shown) {
    output("the Apps panel is closed");
    return;
  }
  const platform::Rect frame = panel.panel().frame();
  output("Apps panel at " + std::to_string(static_cast<int>(frame.minX())) + "," +
         std::to_string(static_cast<int>(frame.minY())) + " size " + std::to_string(static_cast<int>(frame.width())) + "x" +
         std::to_string(static_cast<int>(frame.height())) + ", search \"" + panel.searchField().stringValue() + "\"");
  const int selected = panel.tableView().selectedRow();
  for (int i = 0; i < static_cast<int>(panel.displayRows.size()); ++i) {
    const AppsDisplayRow& row = panel.displayRows[static_cast<std::size_t>(i)];
    std::string line = (i == selected ? "> " : "  ") + row.title;
    if (row.isFolder) line += " ›";
    if (row.isRunning) line += " (running)";
    // The number depends on the place in the list as well as on the row; rows without one get no
    // suffix.
    if (const auto number = appsPanelShortcut(i, row.row)) line += "  ⌘" + std::to_string(*number);
    output(line);
  }
  // With no rows, the text the panel itself shows for an empty list is printed instead.
  if (panel.displayRows.empty()) output("  " + panel.emptyLabel().stringValue());
}

}  // namespace

void addAppsCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate) {
  // The simulated disk of this run: a root of its own with a few applications on it.
  const std::string temporary = platform::Paths::temporaryFolder();
  sim::Driver driver;
  // The root is set before the samples are seeded, so that they land on this run's disk. Without a
  // temporary folder it goes under the home folder.
  driver.setSystemRoot(platform::Paths::join(temporary.empty() ? platform::Paths::home() : temporary, "quorvel-system-root"));
  driver.seedSampleApplications();

  // Fetched before the same name is registered again below; afterwards the lookup would no longer
  // give the earlier action.
  auto before = console.commandAction("panel");
  console.addCommand(
      "panel", "panel rows|hub|apps [FILE.png]", "open a panel under its status item (and picture it)",
      [output, delegate, before](const std::vector<std::string>& args, Console::Done done) {
        // args[0] is the command itself: `panel apps out.png` has three words, and the file is
        // args[2].
        if (args.size() < 2 || args[1] != "apps") {
          if (before) return before(args, std::move(done));
          output("usage: panel apps [FILE.png]");
          return done();
        }
        if (args.size() > 3) {
          output("usage: panel apps [FILE.png]");
          return done();
        }
        AppDelegate& app = delegate();
        const auto middle = appsButtonMiddle(app);
        if (!middle) {
          output("the Apps item is not on the bar (settings.appsEnabled off?)");
          return done();
        }
        std::optional<std::string> file;
        if (args.size() == 3) file = args[2];
        // A click on the item opens a closed panel; an open one stays as it is, as the other
        // features' open verbs leave theirs.
        const bool alreadyOpen = app.panels().appsPanel().shown;
        // The click is queued so that this handler returns first. The point is captured by value
        // because the optional holding it is gone by then.
        if (!alreadyOpen) platform::MainQueue::async([point = *middle] { sim::Driver().postClick(point); });
        // An open panel needs no settling time, so its delay is 0. The panel is looked up again
        // through the delegate when this runs, and done is called last, after the rows and the
        // picture's result are printed.
        platform::MainQueue::asyncAfter(alreadyOpen ? 0 : kSettleSeconds, [output, delegate, file, done = std::move(done)] {
          describePanel(delegate().panels().appsPanel(), output);
          if (file) {
            const auto written = sim::Driver().snapshotPng(0, *file);
            output(written ? "wrote " + *file : "could not write " + *file + ": " + written.error());
          }
          done();
        });
      });
}
