/*
 * Adds two commands that check their words, hand the change to the simulated desktop's driver in
 * the same turn, print one line whether it was made or refused, and then call done.
 */
#include "tools/quorvel/ColourConsole.h"

#include "platform/sim/Driver.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
// Far below the 32-bit limit, so the casts of a parsed number to uint32_t lose nothing.
constexpr std::uint64_t kMostDisplayNumber = 1000;
}  // namespace

void addColourCommands(Console& console, Console::Output output) {
  console.addCommand("desktop", "desktop reveal|back", "reveal the desktop as the system does, or bring it back",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       if (args.size() != 2 || (args[1] != "reveal" && args[1] != "back")) {
                         output("usage: desktop reveal|back");
                       } else {
                         sim::Driver().setDesktopRevealed(args[1] == "reveal");
                         output(args[1] == "reveal" ? "the desktop is revealed" : "the desktop is back");
                       }
                       done();
                     });
  console.addCommand(
      "dimdark", "dimdark N on|off", "draw display N's dark bar darker while it is inactive",
      [output](const std::vector<std::string>& args, Console::Done done) {
        // The count is tested first, so args[1] is read only if it exists. A wrong count and a bad
        // number both leave this empty and lead to the usage line; a value here means that args[2]
        // exists too.
        const auto number =
            args.size() == 3 ? ConsoleArguments::wholeNumber(args[1], kMostDisplayNumber) : std::nullopt;
        if (!number || (args[2] != "on" && args[2] != "off")) {
          output("usage: dimdark N on|off (a display number, see screens)");
        } else if (!sim::Driver().display(static_cast<std::uint32_t>(*number))) {
          output("dimdark: no display " + args[1] + " (see screens)");
        } else {
          sim::Driver().setBarDimmedDarkens(static_cast<std::uint32_t>(*number), args[2] == "on");
          output("display " + args[1] + "'s dimmed dark bar " + (args[2] == "on" ? "darkens" : "keeps its colour"));
        }
        done();
      });
}
