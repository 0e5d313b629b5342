/*
 * Reads or changes the gap between status items. A change is checked, applied through the spacing
 * settings and then taken up by the simulated bar, in that order, and the value printed at the end
 * is read back from the settings.
 */
#include "tools/quorvel/SpacingConsole.h"

#include "menu-bar/own-icons/DodiRerSpacing.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <cstdint>
#include <string>
#include <vector>

void addSpacingCommands(Console& console, Console::Output output) {
  console.addCommand("spacing", "spacing [N]", "show the gap between status items, or set it to N points (2 to 30)",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       if (args.size() == 1) {
                         output("spacing " + std::to_string(DodiRerSpacing::currentSpacing()));
                         done();
                         return;
                       }
                       if (args.size() != 2) {
                         output("usage: spacing [N] (N from 2 to 30 points)");
                         done();
                         return;
                       }
                       // The maximum goes to the parser and the minimum is tested next. With the
                       // range of 2 to 30 named in the help text, 1 parses but is refused by the
                       // second test.
                       const auto typed = ConsoleArguments::wholeNumber(args[1], DodiRerSpacing::kMaximum);
                       if (!typed || *typed < static_cast<std::uint64_t>(DodiRerSpacing::kMinimum)) {
                         output("spacing: N must be a whole number from " + std::to_string(DodiRerSpacing::kMinimum) +
                                " to " + std::to_string(DodiRerSpacing::kMaximum) + ", not \"" + args[1] + "\"");
                         done();
                         return;
                       }
                       // The cast fits because the value has passed both limits. A false result
                       // does not stop the command: the bar is still told to follow, and the
                       // printed line notes the failed write.
                       const bool written = DodiRerSpacing::apply(static_cast<int>(*typed));
                       (void)sim::Driver().followStatusItemSpacing();
                       output("spacing " + std::to_string(DodiRerSpacing::currentSpacing()) +
                              (written ? "" : " (not written to the preferences file)"));
                       done();
                     });
}
