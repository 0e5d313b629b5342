/*
 * Registers the `sweep` console command, which checks its words, fetches the spacer through the
 * manager's sweep driver, then raises it, lowers it or prints its state. The manager is asked for
 * on each run, not at registration. Each path through the handler prints first and then calls
 * done() once.
 */
#include "tools/quorvel/SweepConsole.h"

#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

void printState(const DodiRerSweep& sweep, const Console::Output& output) {
  const auto yes = [](bool flag) { return flag ? "true" : "false"; };
  output(fmt::format("  isSettling {}", yes(sweep.isSettling())));
  output(fmt::format("  isUp {}", yes(sweep.isUp())));
  output(fmt::format("  lastRunRefused {}", yes(sweep.lastRunRefused())));
  // The cap is optional and is tested before it is read: a cap of 812.5 prints "farCap 812.5", an
  // absent one "farCap none".
  output(sweep.farCap() ? fmt::format("  farCap {:.1f}", *sweep.farCap()) : std::string("  farCap none"));
}

}  // namespace

void addSweepCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand("sweep", "sweep up|down|state", "raise or lower the sweep spacer, or print its state",
                     [output, manager](const std::vector<std::string>& args, Console::Done done) {
                       // The count is tested first, so args[1] is read only when it exists; a bare
                       // `sweep` gets the usage line.
                       const bool known = args.size() == 2 && (args[1] == "up" || args[1] == "down" || args[1] == "state");
                       if (!known) {
                         output("usage: sweep up|down|state");
                         done();
                         return;
                       }
                       // The driver can give a null spacer, so the pointer is checked before any
                       // of the three actions uses it.
                       DodiRerSweep* spacer = manager().sweepDriver().spacer();
                       if (!spacer) {
                         output("  no sweep - it exists on macOS 27 and later");
                         done();
                         return;
                       }
                       if (args[1] == "up") {
                         spacer->up();
                         output("  sweep asked up");
                       } else if (args[1] == "down") {
                         spacer->down("asked from the console");
                         output("  sweep down");
                       } else {
                         // Only `state` reaches this branch, as the check at the top let just
                         // three words through.
                         printState(*spacer, output);
                       }
                       done();
                     });
}
