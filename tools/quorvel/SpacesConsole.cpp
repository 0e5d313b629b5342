/*
 * Lets the console put a launched application into full screen and move between Spaces on the
 * simulated desktop. The first command prints the number of the Space it made, which the second
 * then takes as its argument. Each checks its input against the desktop's current state before
 * asking the driver to act.
 */
#include "tools/quorvel/SpacesConsole.h"

#include "platform/sim/Driver.h"
#include "platform/sim/FullScreenWorld.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <cstdint>
#include <climits>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

// Passed to the number parser as the upper limit for a typed Space; it is not a count of the
// Spaces there are.
constexpr std::uint64_t kMostSpaceNumber = 1000;

// The latest application launched under this name.
std::optional<pid_t> launchedAs(const std::string& name) {
  // The loop runs on after a match, so with two processes of the same name the later one in the
  // list wins. No match leaves the result empty.
  std::optional<pid_t> found;
  for (const auto& process : sim::Driver().desktop().processes()) {
    if (process.name == name) found = process.pid;
  }
  return found;
}

}  // namespace

void addSpacesCommands(Console& console, Console::Output output) {
  console.addCommand("fullscreen", "fullscreen NAME [DISPLAY]",
                     "put the application launched as NAME into full screen on display DISPLAY (default: the first)",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       if (args.size() != 2 && args.size() != 3) {
                         output("usage: fullscreen NAME [DISPLAY] (an application started with launch, a display "
                                "number, see screens)");
                         done();
                         return;
                       }
                       const auto pid = launchedAs(args[1]);
                       const auto& displays = sim::Driver().desktop().displays();
                       // Without a typed display the first one's number is used, or 0 when there
                       // is no display or the first has no number.
                       std::uint32_t display = displays.empty() ? 0 : displays.front().number.value_or(0);
                       if (args.size() == 3) {
                         const auto asked = ConsoleArguments::wholeNumber(args[2], UINT32_MAX);
                         bool known = false;
                         // The typed number must equal that of a listed display. Text that does
                         // not parse leaves `asked` empty, so it matches nothing and gets the same
                         // answer as an unknown number.
                         for (const auto& each : displays) known = known || (asked && each.number == *asked);
                         if (!known) {
                           output("fullscreen: no display " + args[2] + " (see screens)");
                           done();
                           return;
                         }
                         // Dereferencing is sound here because a known display implies a parsed
                         // number, and that number was parsed with the 32-bit maximum as its
                         // limit.
                         display = static_cast<std::uint32_t>(*asked);
                       }
                       // The driver is asked only when the application was found. A 0 can thus
                       // mean either no application or no Space, which is why the process is
                       // tested first below.
                       const std::uint64_t space = pid ? sim::Driver().enterFullScreen(*pid, display) : 0;
                       if (!pid) {
                         output("fullscreen: no application launched as " + args[1]);
                       } else if (space == 0) {
                         output("fullscreen: no display to fill");
                       } else {
                         output(args[1] + " full screen on display " + std::to_string(display) + ", Space " +
                                std::to_string(space));
                       }
                       done();
                     });
  console.addCommand("space", "space N", "switch to Space N (1: the desktop) with the slide",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       // A wrong argument count and a number that does not parse both end up
                       // empty, so one usage line answers them.
                       const auto number =
                           args.size() == 2 ? ConsoleArguments::wholeNumber(args[1], kMostSpaceNumber) : std::nullopt;
                       if (!number) {
                         output("usage: space N (1: the desktop; fullscreen answers the others)");
                       } else if (*number != sim::FullScreenWorld::kDesktopSpace &&
                                  !sim::FullScreenWorld::shared().space(*number)) {
                         output("space: no Space " + args[1]);
                       } else {
                         sim::Driver().switchSpace(*number);
                         output("Space " + args[1]);
                       }
                       done();
                     });
}
