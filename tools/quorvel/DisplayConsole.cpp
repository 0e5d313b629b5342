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
}  // namespace

void addDisplayCommands(Console& console, Console::Output output) {
  console.addCommand("display", "display add W H", "add a display W x H points right of the others, top edges aligned",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       const auto width = args.size() == 4 ? ConsoleArguments::points(args[2], kMostDisplayPoints)
                                                           : std::nullopt;
                       const auto height = args.size() == 4 ? ConsoleArguments::points(args[3], kMostDisplayPoints)
                                                            : std::nullopt;
                       if (args.size() != 4 || args[1] != "add" || !width || !height ||
                           *width < kLeastDisplayPoints || *height < kLeastDisplayPoints) {
                         output("usage: display add W H (points, 100 to 8192)");
                         done();
                         return;
                       }
                       const auto screens = platform::Screens::all();
                       double right = 0;
                       double top = 0;
                       for (const auto& screen : screens) right = std::max(right, screen.frame.maxX());
                       if (!screens.empty()) top = screens.front().frame.maxY();
                       const auto frame = platform::Rect::make(right, top - *height, *width, *height);
                       const auto number = sim::Driver().addDisplay(frame);
                       output("display " + std::to_string(number) + " added, " + pointsText(*width) + "x" +
                              pointsText(*height) + " at " + pointsText(frame.minX()) + "," + pointsText(frame.minY()));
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
