#include "tools/quorvel/DisplayConsole.h"

#include "platform/Cursor.h"
#include "platform/Geometry.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {
// No real display is larger; also keeps the simulated bar's photographs small.
constexpr double kMostDisplayPoints = 8192;
constexpr double kLeastDisplayPoints = 100;
constexpr std::uint64_t kMostDisplayNumber = 1000;
constexpr std::uint64_t kMostOverlayLayer = 30;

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
  // As when a cable is pulled: the display left first takes the bar when this one held it.
  sim::Driver().unplugDisplay(displayNumber);
  return "display " + name + " removed";
}

// The display's number when it is one of ours, for the commands that change a display.
std::optional<std::uint32_t> knownDisplay(const std::string& text) {
  const auto number = ConsoleArguments::wholeNumber(text, kMostDisplayNumber);
  if (!number || !sim::Driver().display(static_cast<std::uint32_t>(*number))) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}

// The display that `frame` would overlap, other than `except`.
std::optional<std::string> overlapped(const platform::Rect& frame, std::uint32_t except) {
  for (const auto& screen : platform::Screens::all()) {
    if (screen.number == except) continue;
    if (screen.frame.intersects(frame)) return screen.number ? std::to_string(*screen.number) : "?";
  }
  return std::nullopt;
}

std::string moveDisplay(const std::vector<std::string>& args) {
  const auto x = args.size() == 5 ? ConsoleArguments::coordinate(args[3]) : std::nullopt;
  const auto y = args.size() == 5 ? ConsoleArguments::coordinate(args[4]) : std::nullopt;
  if (args.size() != 5 || !x || !y) return "usage: display move N X Y (the frame's new origin, bottom-left, y up)";
  const auto number = knownDisplay(args[2]);
  if (!number) return "display move: no display " + args[2] + " (see screens)";
  const platform::Rect frame = platform::Rect::make(*x, *y, sim::Driver().display(*number)->frame.width(),
                                                    sim::Driver().display(*number)->frame.height());
  if (const auto other = overlapped(frame, *number)) return "display move: that would overlap display " + *other;
  sim::Driver().moveDisplay(*number, platform::Point{*x, *y});
  return "display " + args[2] + " moved to " + pointsText(*x) + "," + pointsText(*y);
}

std::string resizeDisplay(const std::vector<std::string>& args) {
  const auto width = args.size() == 5 ? ConsoleArguments::points(args[3], kMostDisplayPoints) : std::nullopt;
  const auto height = args.size() == 5 ? ConsoleArguments::points(args[4], kMostDisplayPoints) : std::nullopt;
  if (args.size() != 5 || !width || !height || *width < kLeastDisplayPoints || *height < kLeastDisplayPoints)
    return "usage: display resize N W H (points, 100 to 8192)";
  const auto number = knownDisplay(args[2]);
  if (!number) return "display resize: no display " + args[2] + " (see screens)";
  const platform::Point origin = sim::Driver().display(*number)->frame.origin;
  if (const auto other = overlapped(platform::Rect::make(origin.x, origin.y, *width, *height), *number))
    return "display resize: that would overlap display " + *other;
  sim::Driver().resizeDisplay(*number, platform::Size{*width, *height});
  return "display " + args[2] + " resized to " + pointsText(*width) + "x" + pointsText(*height);
}

std::string mainDisplay(const std::vector<std::string>& args) {
  if (args.size() != 3) return "usage: display main N (that display takes the origin and the bar)";
  const auto number = knownDisplay(args[2]);
  if (!number || !sim::Driver().makeMainDisplay(*number)) return "display main: no display " + args[2] + " (see screens)";
  return "display " + args[2] + " is the main display";
}
}  // namespace

std::string screenFillingOverlay(const std::vector<std::string>& args) {
  const auto layer = args.size() == 3 ? ConsoleArguments::wholeNumber(args[2], kMostOverlayLayer) : std::nullopt;
  if (!layer) return "usage: overlay N LAYER (display N, layer 0 to 30; 24 to 26 lie over the bar)";
  const auto number = knownDisplay(args[1]);
  if (!number) return "overlay: no display " + args[1] + " (see screens)";
  sim::Driver driver;
  std::string owner = "the front application";
  const auto front = driver.desktop().frontmostPid();
  if (!front || *front == platform::ProcessInfo::processIdentifier()) {
    // Nothing but ourselves in front: an application of its own comes forward to own the window.
    driver.activateApp(driver.launchApp("com.example.filler", "Filler"));
    owner = "Filler, now in front,";
  }
  const auto window = driver.addScreenFillingWindow(*number, static_cast<int>(*layer));
  if (!window) return "overlay: no application in front to own the window";
  return "window " + std::to_string(window) + " of " + owner + " fills display " + args[1] + " at layer " + args[2];
}

namespace {
// The commands that take a display number after the subcommand.
std::string displayCommand(const std::vector<std::string>& args) {
  const std::string sub = args.size() >= 2 ? args[1] : "";
  if (sub == "remove") return removeDisplay(args);
  if (sub == "move") return moveDisplay(args);
  if (sub == "resize") return resizeDisplay(args);
  if (sub == "main") return mainDisplay(args);
  if (sub == "add") return addDisplay(args);
  return "usage: display add W H [X Y] | display remove N | display move N X Y | display resize N W H | display main N";
}
}  // namespace

void addDisplayCommands(Console& console, Console::Output output) {
  console.addCommand("display",
                     "display add W H [X Y] | display remove N | display move N X Y | display resize N W H | "
                     "display main N",
                     "add a display W x H points (right of the others, or its frame's origin at X, Y), remove, "
                     "move or resize one, or give one the origin and the bar",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       output(displayCommand(args));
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
  console.addCommand("cursor", "cursor", "the cursor showing at the pointer, as the view under it asks",
                     [output](const std::vector<std::string>&, Console::Done done) {
                       output(std::string("cursor ") + platform::cursorName(sim::Driver().cursor()));
                       done();
                     });
}
