/*
 * Adds three console commands that change how the simulated display bar looks and answer each with
 * one line. Each command has a function that checks the typed words, calls the simulator driver
 * and returns the answer text; the lambdas registered at the end print that text and then report
 * the command as done. Wrong words or an unknown display return before the driver's setters are
 * reached, so a rejected command changes nothing. No state is kept here, as the driver holds it
 * all.
 */
#include "tools/quorvel/LooksConsole.h"

#include "platform/sim/Driver.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kMostDisplayNumber = 1000;
// The system's grey when no colour is given.
constexpr std::array<int, 3> kDefaultGrey{123, 123, 123};

// Empty both for text that is not a whole number in range and for a number the simulator has no
// display for, so callers give one answer for the two cases.
std::optional<std::uint32_t> displayArgument(const std::string& text) {
  const auto number = ConsoleArguments::wholeNumber(text, kMostDisplayNumber);
  if (!number || !sim::Driver().display(static_cast<std::uint32_t>(*number))) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}

std::string grey(const std::vector<std::string>& args) {
  const std::string usage = "usage: grey DISPLAY on [R G B] | grey DISPLAY off (channels 0 to 255)";
  if (args.size() < 3) return usage;
  const auto display = displayArgument(args[1]);
  if (!display) return "grey: no display " + args[1] + " (see screens)";
  if (args[2] == "off" && args.size() == 3) {
    sim::Driver().setGreyBar(*display, std::nullopt);
    return "display " + args[1] + " shows its desktop picture under the bar";
  }
  // `off` with extra words also ends here, because the branch above takes it only with exactly
  // three words. Colours come as all three channels or none: `grey 1 on 10 20` has five words and
  // gets the usage line.
  if (args[2] != "on" || (args.size() != 3 && args.size() != 6)) return usage;
  std::array<int, 3> colour = kDefaultGrey;
  // The size test in the loop condition skips the loop when no channels were typed, which leaves
  // the default grey. The driver is called only after all three channels have parsed, so `grey 1
  // on 10 20 300` changes nothing.
  for (std::size_t i = 0; i < 3 && args.size() == 6; ++i) {
    const auto channel = ConsoleArguments::wholeNumber(args[3 + i], 255);
    if (!channel) return usage;
    colour[i] = static_cast<int>(*channel);
  }
  sim::Driver().setGreyBar(*display, colour);
  return "display " + args[1] + " shows the system's grey [" + std::to_string(colour[0]) + ", " +
         std::to_string(colour[1]) + ", " + std::to_string(colour[2]) + "] over its desktop picture";
}

std::string material(const std::vector<std::string>& args) {
  if (args.size() != 3 || (args[2] != "clear" && args[2] != "system"))
    return "usage: material DISPLAY clear|system";
  const auto display = displayArgument(args[1]);
  if (!display) return "material: no display " + args[1] + " (see screens)";
  sim::Driver().setBarGround(*display, args[2] == "clear" ? sim::BarGround::clear : sim::BarGround::system);
  return "display " + args[1] + "'s bar is " + (args[2] == "clear" ? "clear" : "the system's material");
}

std::string controlCenter(const std::vector<std::string>& args) {
  if (args.size() != 2 || (args[1] != "open" && args[1] != "close")) return "usage: controlcenter open|close";
  const bool open = args[1] == "open";
  sim::Driver().setControlCenterOpen(open);
  return std::string("Control Center's panel is ") + (open ? "open" : "closed");
}

}  // namespace

void addLooksCommands(Console& console, Console::Output output) {
  // The lambdas hold their own copy of `output` because they run long after this function has
  // returned. `done` follows the printed line directly, since these commands wait for nothing.
  console.addCommand("grey", "grey DISPLAY on [R G B] | grey DISPLAY off",
                     "draw the system's grey bar over a display's desktop picture, or take it away",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       output(grey(args));
                       done();
                     });
  console.addCommand("material", "material DISPLAY clear|system",
                     "give a display's bar a clear ground (the desktop picture unchanged) or the system's",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       output(material(args));
                       done();
                     });
  console.addCommand("controlcenter", "controlcenter open|close", "open or close Control Center's panel",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       output(controlCenter(args));
                       done();
                     });
}
