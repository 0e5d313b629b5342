#include "tools/quorvel/DisplayConsole.h"

#include "platform/Geometry.h"
#include "platform/Screen.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {
// No real display is larger; also keeps the simulated bar's photographs small.
constexpr double kMostDisplayPoints = 8192;
constexpr double kLeastDisplayPoints = 100;
constexpr std::uint64_t kMostDisplayNumber = 1000;

std::string pointsText(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string addDisplay(const std::vector<std::string>& args) {
  const bool placed = args.size() == 6;
  const bool shaped = args.size() == 4 || placed;
  const auto width = shaped ? ConsoleArguments::points(args[2], kMostDisplayPoints) : std::nullopt;
  const auto height = shaped ? ConsoleArguments::points(args[3], kMostDisplayPoints) : std::nullopt;
  const auto x = placed ? ConsoleArguments::coordinate(args[4]) : std::nullopt;
  const auto y = placed ? ConsoleArguments::coordinate(args[5]) : std::nullopt;
  if (!shaped || args[1] != "add" || !width || !height || *width < kLeastDisplayPoints ||
      *height < kLeastDisplayPoints || (placed && (!x || !y))) {
    return "usage: display add W H [X Y] (points, 100 to 8192; X Y the frame's origin, bottom-left, y up)";
  }
  const auto screens = platform::Screens::all();
  platform::Rect frame;
  if (placed) {
    frame = platform::Rect::make(*x, *y, *width, *height);
  } else {
    double right = 0;
    double top = 0;
    for (const auto& screen : screens) right = std::max(right, screen.frame.maxX());
    if (!screens.empty()) top = screens.front().frame.maxY();
    frame = platform::Rect::make(right, top - *height, *width, *height);
  }
  // Displays never overlap: the system arranges them side by side.
  for (const auto& screen : screens) {
    if (screen.frame.intersects(frame)) {
      return "display add: that would overlap display " + (screen.number ? std::to_string(*screen.number) : "?") +
             " (see screens)";
    }
  }
  const auto number = sim::Driver().addDisplay(frame);
  return "display " + std::to_string(number) + " added, " + pointsText(*width) + "x" + pointsText(*height) + " at " +
         pointsText(frame.minX()) + "," + pointsText(frame.minY());
}

std::string removeDisplay(const std::vector<std::string>& args) {
  const auto number = args.size() == 3 ? ConsoleArguments::wholeNumber(args[2], kMostDisplayNumber) : std::nullopt;
  if (!number) return "usage: display remove N (a display number, see screens)";
  const auto displayNumber = static_cast<std::uint32_t>(*number);
  const std::string name = std::to_string(displayNumber);
  if (!sim::Driver().display(displayNumber)) return "display remove: no display " + name + " (see screens)";
  if (platform::Screens::all().size() < 2) return "display remove: display " + name + " is the only one left";
  sim::Driver().removeDisplay(displayNumber);
  return "display " + name + " removed";
}
}  // namespace

void addDisplayCommands(Console& console, Console::Output output) {
  console.addCommand("display", "display add W H [X Y] | display remove N",
                     "add a display W x H points (right of the others, or its frame's origin at X, Y), or remove one",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       if (args.size() >= 2 && args[1] == "remove") {
                         output(removeDisplay(args));
                       } else {
                         output(addDisplay(args));
                       }
                       done();
                     });
  console.addCommand("activebar", "activebar N", "show the status items on display N's bar (the active bar)",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       const auto number =
                           args.size() == 2 ? ConsoleArguments::wholeNumber(args[1], kMostDisplayNumber) : std::nullopt;
                       if (!number) {
                         output("usage: activebar N (a display number, see screens)");
                       } else if (!sim::Driver().display(static_cast<std::uint32_t>(*number))) {
                         output("activebar: no display " + args[1] + " (see screens)");
                       } else {
                         sim::Driver().setActiveBarDisplay(static_cast<std::uint32_t>(*number));
                         output("the active bar is on display " + args[1]);
                       }
                       done();
                     });
  console.addCommand("move", "move X Y", "move the pointer to the global point X, Y (top-left origin, y down)",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       const auto x = args.size() == 3 ? ConsoleArguments::coordinate(args[1]) : std::nullopt;
                       const auto y = args.size() == 3 ? ConsoleArguments::coordinate(args[2]) : std::nullopt;
                       if (!x || !y) {
                         output("usage: move X Y (global points)");
                       } else {
                         sim::Driver().postMouseMove(platform::Point{*x, *y});
                         output("pointer at " + args[1] + "," + args[2]);
                       }
                       done();
                     });
}
