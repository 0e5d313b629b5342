/*
 * Adds three console commands that show what the menu-bar code sees: the manager's item cache, the
 * system agent's geometry and the session's lock state. Each does its work within the handler and
 * calls done as its last step, also after a usage error. The manager is asked for on each `census`
 * run, not when the commands are added.
 */
#include "tools/quorvel/CensusConsole.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/Session.h"
#include "platform/Workspace.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/ConsoleText.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

void addCensusCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand("census", "census", "read other applications' bar items and list the manager's cache",
                     [output, manager](const std::vector<std::string>&, Console::Done done) {
                       DodiRerManagerController& controller = manager();
                       // Refreshed first, so the count and the entries below come from this
                       // reading and not from an earlier one.
                       controller.refreshCache();
                       output("  " + std::to_string(controller.barCache().items().size()) + " items");
                       for (const auto& entry : controller.barCache().items()) {
                         output("  " + ConsoleText::visibleKey(entry.key) + "  \"" + entry.displayName + "\"  owner " +
                                entry.bundleID + "  frame " + ConsoleText::frame(entry.frame) +
                                (entry.hidden ? "  hidden" : ""));
                       }
                       done();
                     });
  // Needs no manager: the geometry comes from static functions, so only the output is captured.
  console.addCommand("agent", "agent", "show the system overflow control, the essential items and where menus end",
                     [output](const std::vector<std::string>&, Console::Done done) {
                       const auto geometry = DodiRerBarGeometry::dodiRerAgentGeometry();
                       output("  overflow " + (geometry.overflowFrame ? ConsoleText::frame(*geometry.overflowFrame) : "none"));
                       for (const auto& essential : geometry.essentials) {
                         output(fmt::format("  essential {} middle {:.1f}", essential.name, essential.midX));
                       }
                       const auto owner = platform::Workspace::menuBarOwningApplication();
                       // When no application owns the menu bar the end is 0, and that 0 is also
                       // what the per-screen calculation receives.
                       const double frontmost = owner ? DodiRerBarGeometry::menusMaxX(owner->processIdentifier) : 0;
                       std::string ends;
                       for (const double end : DodiRerBarGeometry::screenMenusEnds(frontmost)) {
                         // The separator goes before each value except the first: 410 and 523.5
                         // print as "410.0, 523.5".
                         ends += fmt::format("{}{:.1f}", ends.empty() ? "" : ", ", end);
                       }
                       output(fmt::format("  menus end {:.1f} (frontmost); ends on each bar: {}", frontmost,
                                          ends.empty() ? "none" : ends));
                       done();
                     });
  console.addCommand("lock", "lock on|off", "lock or unlock the simulated screen",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       // Past this check args[1] is exactly "on" or "off", so comparing with "on"
                       // alone is enough below.
                       if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) {
                         output("usage: lock on|off");
                         done();
                         return;
                       }
                       sim::Driver().setScreenLocked(args[1] == "on");
                       // The state is read back from the session dictionary instead of echoing the
                       // argument, so the line printed shows what the program's own lock test
                       // concludes.
                       const bool locked =
                           DodiRerBarGeometry::sessionSaysLocked(platform::Session::currentDictionary());
                       output(std::string("the session says the screen is ") + (locked ? "locked" : "unlocked"));
                       done();
                     });
}
