#include "tools/quorvel/CoverConsole.h"

#include "menu-bar/cover/DodiRerCoverController.h"
#include "tools/quorvel/Console.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <cstdio>
#include <vector>

namespace {

std::string points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

CoverConsole::CoverConsole(Output output, std::function<DodiRerCoverController&()> cover)
    : output_(std::move(output)), cover_(std::move(cover)) {}

CoverConsole::~CoverConsole() = default;

void CoverConsole::addCommands(Console& console, std::shared_ptr<CoverConsole> cover) {
  console.addCommand(
      "cover", "cover plain MINX MAXX | cover off",
      "cover the bar from where the menus end (MINX) to our icon (MAXX) with the empty bar, or take it down",
      [cover](const std::vector<std::string>& args, Console::Done done) {
        const auto minX = args.size() == 4 && args[1] == "plain" ? ConsoleArguments::coordinate(args[2]) : std::nullopt;
        const auto maxX = args.size() == 4 && args[1] == "plain" ? ConsoleArguments::coordinate(args[3]) : std::nullopt;
        if (minX && maxX) {
          cover->plain(*minX, *maxX);
        } else if (args.size() == 2 && args[1] == "off") {
          cover->off();
        } else {
          cover->output_("usage: cover plain MINX MAXX | cover off");
        }
        done();
      });
}

std::optional<CoverPlanInputs> CoverConsole::inputs(double menusEnd, double ownIconMinX) {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  CoverPlanInputs request;
  request.screen = screens.front();
  if (request.screen.safeAreaTopInset > 0) request.notchRightEdge = request.screen.notchRightEdge;
  request.frontmostMenusMaxX = menusEnd;
  request.ownIconMinXs = {ownIconMinX};
  return request;
}

std::string CoverConsole::describe(const CoverShowResult& result) {
  if (const auto* region = result.asShown()) {
    return "covered " + points(region->minX) + " to " + points(region->maxX) + ", " + points(region->bandPt) +
           " pt band";
  }
  return "refused: " + coverRefusalText(*result.asRefused());
}

void CoverConsole::plain(double menusEnd, double ownIconMinX) {
  const auto request = inputs(menusEnd, ownIconMinX);
  if (!request) {
    output_("cover: there is no screen");
    return;
  }
  output_("cover: " + describe(cover_().show(*request)));
}

void CoverConsole::off() {
  cover_().hide();
  output_("cover: down");
}
