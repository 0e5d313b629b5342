/*
 * Adds the word `folders` to the `panel` command, and a `folders` command that lists the same
 * panel without opening it. The `panel` handler is a link in a chain: it keeps the action
 * registered earlier under that name and passes other words to it, so this registration has to
 * come after the one it extends. For its own word it finds the button, queues a click, waits for
 * the panel to settle, then prints the rows and takes the picture if a file was named.
 */
#include "tools/quorvel/FoldersConsole.h"

#include "launch/AppDelegate.h"
#include "launch/panels/LaunchPanels.h"
#include "launchers/FoldersPanelController.h"
#include "app/FloatingListPanel.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/SearchField.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TableView.h"
#include "platform/TextField.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/OwnButtonPoint.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Seconds between queueing the click and reading the panel. If the panel is still not shown by
// then, the listing says it is closed.
constexpr double kSettleSeconds = 0.3;
constexpr const char* kUsage = "usage: panel folders [FILE.png]";

// The Folders button's middle where the user sees it, in global points (top-left of the main
// display, y down).
std::optional<platform::Point> foldersButtonMiddle(AppDelegate& app) {
  return ownButtonMiddle(app.foldersItem() ? app.foldersItem()->button() : nullptr);
}

// Reads the panel's state at the moment of the call, so both commands share it. The casts cut
// fractions off: an origin of 812.6 prints as 812.
void describePanel(FoldersPanelController& panel, const Console::Output& output) {
  if (!panel.shown) {
    output("the Folders panel is closed");
    return;
  }
  const platform::Rect frame = panel.panel().frame();
  output("Folders panel at " + std::to_string(static_cast<int>(frame.minX())) + "," +
         std::to_string(static_cast<int>(frame.minY())) + " size " + std::to_string(static_cast<int>(frame.width())) + "x" +
         std::to_string(static_cast<int>(frame.height())) + " in " + panel.currentURL + ", search \"" +
         panel.searchField().stringValue() + "\"");
  // Table rows and `displayRows` share one index, headers included, so the selected row can be
  // compared with `i` directly.
  const int selected = panel.tableView().selectedRow();
  for (int i = 0; i < static_cast<int>(panel.displayRows.size()); ++i) {
    const FoldersDisplayRow& row = panel.displayRows[static_cast<std::size_t>(i)];
    std::string line = (i == selected ? "> " : "  ");
    // A folder "Docs" with subtitle "Work" and shortcut 2 prints as "Docs › (Work)  ⌘2"; a header
    // "Recent" prints as "[Recent]".
    line += row.isHeader ? "[" + row.title + "]" : row.title;
    if (row.isFolder) line += " ›";
    if (row.subtitle) line += " (" + *row.subtitle + ")";
    if (row.shortcut) line += "  ⌘" + std::to_string(*row.shortcut);
    output(line);
  }
  if (panel.displayRows.empty()) output("  " + panel.emptyLabel().stringValue());
}

}  // namespace

void addFoldersCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate) {
  // Fetched before the name is registered again below, so it holds the earlier handler. It may be
  // empty, and then other words get the usage line.
  auto before = console.commandAction("panel");
  console.addCommand(
      "panel", "panel rows|hub|apps|folders [FILE.png]", "open a panel under its status item (and picture it)",
      [output, delegate, before](const std::vector<std::string>& args, Console::Done done) {
        if (args.size() < 2 || args[1] != "folders") {
          // The earlier handler takes over `done` and with it the duty to end the command.
          if (before) return before(args, std::move(done));
          output(kUsage);
          return done();
        }
        if (args.size() > 3) {
          output(kUsage);
          return done();
        }
        AppDelegate& app = delegate();
        const auto middle = foldersButtonMiddle(app);
        if (!middle) {
          output("the Folders item is not on the bar (settings.foldersEnabled off?)");
          return done();
        }
        std::optional<std::string> file;
        if (args.size() == 3) file = args[2];
        // A click on the item opens a closed panel; an open one stays as it is, as the other
        // features' open verbs leave theirs.
        const bool alreadyOpen = app.panels().foldersPanel().shown;
        // The point is copied into the closure because `middle` is gone once this handler returns.
        if (!alreadyOpen) platform::MainQueue::async([point = *middle] { sim::Driver().postClick(point); });
        // An open panel has nothing to settle, so its delay is 0. `done` moves into the closure,
        // which keeps the command unfinished until the listing is printed. The delegate is asked
        // for again there instead of being held by reference.
        platform::MainQueue::asyncAfter(alreadyOpen ? 0 : kSettleSeconds, [output, delegate, file, done = std::move(done)] {
          describePanel(delegate().panels().foldersPanel(), output);
          if (file) {
            // A picture that fails is reported with its error, and the command still ends
            // normally.
            const auto written = sim::Driver().snapshotPng(0, *file);
            output(written ? "wrote " + *file : "could not write " + *file + ": " + written.error());
          }
          done();
        });
      });
  console.addCommand("folders", "folders", "list the Folders panel's rows as they stand",
                     [output, delegate](const std::vector<std::string>& args, Console::Done done) {
                       if (args.size() != 1) {
                         output("usage: folders");
                         return done();
                       }
                       // Posts no click, so a closed panel is reported as closed and stays so.
                       describePanel(delegate().panels().foldersPanel(), output);
                       done();
                     });
}
