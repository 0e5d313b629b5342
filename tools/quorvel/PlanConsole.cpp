/*
 * Has the manager's packed planning build a cover request and prints the result without handing it
 * to any cover. Planning returns the inputs together with routes that are kept apart from the
 * items and joined to them here by item id. When there is no plan, a flag on the same planning
 * object decides which refusal is printed.
 */
#include "tools/quorvel/PlanConsole.h"

#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "tools/quorvel/ConsoleText.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

// Names the way to reach an item: own and unlisted routes print a frame, while a foreign one
// prints its key, its bundle and its left edge to one decimal. The detail follows the bundle after
// a comma, and without a detail the comma goes too.
std::string routeText(const replay::TightRoute& route) {
  using Kind = replay::TightRoute::Kind;
  switch (route.kind) {
    case Kind::own: return "own button at " + ConsoleText::frame(route.frame);
    case Kind::foreign:
      return fmt::format("foreign {} ({}{}) from x {:.1f}", ConsoleText::visibleKey(route.key), route.bundleID,
                         route.detail ? ", " + *route.detail : std::string(), route.minX);
    case Kind::unlisted: return "unlisted at " + ConsoleText::frame(route.frame);
  }
  // The switch has no default, so a kind outside the three cases falls through to this mark.
  return "?";
}

}  // namespace

void addPlanCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand(
      "plan", "plan", "build the packed cover's request from the bar as it stands and print it",
      [output, manager](const std::vector<std::string>&, Console::Done done) {
        DodiRerManagerController& controller = manager();
        const auto plan = controller.packedPlanning().tightInputs();
        if (!plan) {
          // The flag tells about the last planning attempt, so it is read straight after the call
          // above, before another attempt can change it.
          output(controller.packedPlanning().lastPlanRefusedMidMove() ? "  no request: our icons may still be moving between displays"
                                                   : "  no request (the diagnostics log says why)");
          done();
          return;
        }
        const auto& inputs = plan->inputs;
        output(fmt::format("  screen {} ({}) {}", inputs.screen.name,
                           inputs.screen.number ? std::to_string(*inputs.screen.number) : std::string("no number"),
                           ConsoleText::frame(inputs.screen.frame)));
        output(fmt::format("  regionMinX {:.1f}  capPt {:.1f}  band {}", inputs.regionMinX, inputs.capPt,
                           ConsoleText::frame(plan->band)));
        output("  arrow " + (inputs.appleArrow ? ConsoleText::frame(*inputs.appleArrow) : std::string("none")));
        for (const auto& item : inputs.items) {
          const auto route = plan->routes.find(item.id);
          // The widths 4 and 40 are minimums: shorter ids and keys are padded to line up, longer
          // ones are printed whole. An item without a key shows "-", and one without an entry in
          // the routes shows "no route".
          output(fmt::format("  {:<4} {:<40} {}  {}", item.id, ConsoleText::visibleKey(item.key.value_or("-")), ConsoleText::frame(item.frame),
                             route == plan->routes.end() ? std::string("no route") : routeText(route->second)));
        }
        done();
      });
}
