/*
 * Registers a console command that reads the small bar's state through the manager and prints a
 * line for each cell. The controller supplies the keys, while the names come from the strip view
 * and are matched to the keys by position.
 */
#include "tools/quorvel/PileConsole.h"

#include "menu-bar/census/DodiRerItemIdentity.h"
#include "menu-bar/chevron/HiddenIconStripView.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/pile/ApplePileBarController.h"
#include "menu-bar/pile/PileBar.h"

#include <algorithm>
#include <string>
#include <vector>

void addPileCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand("pilebar", "pilebar", "list the cells of the small bar under the system's overflow arrow",
                     [output, manager](const std::vector<std::string>&, Console::Done done) {
                       const ApplePileBarController* bar = manager().pileBar().controller();
                       // A missing controller and a bar that is not shown get the same answer, so
                       // the keys are read only while the bar is up.
                       if (!bar || !bar->isShown()) {
                         output("none");
                         done();
                         return;
                       }
                       const auto& keys = bar->shownKeys();
                       const HiddenIconStripView* strip = bar->stripView();
                       for (std::size_t i = 0; i < keys.size(); ++i) {
                         std::string key = keys[i];
                         // The separator is swapped in a copy for printing, so the bar's own keys
                         // stay as they are.
                         std::ranges::replace(key, kItemKeySeparator, '/');
                         std::string name;
                         // With no strip view, or fewer cells than keys, the key is still printed
                         // with an empty name.
                         if (strip && i < strip->cells().size()) name = strip->cells()[i].name;
                         output("  " + key + "  " + name);
                       }
                       done();
                     });
}
