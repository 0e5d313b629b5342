/*
 * Adds a console command that prints windows and the points at which their controls can be
 * clicked. It first picks windows from the desktop's list, then prints a header and control lines
 * for them in the same order. The program's own windows are read by walking their view trees and
 * turning AppKit rectangles into global ones, while the system's windows supply ready descriptions
 * and global rectangles.
 */
#include "tools/quorvel/ControlsConsole.h"

#include "platform/Button.h"
#include "platform/ColorWell.h"
#include "platform/DatePicker.h"
#include "platform/Geometry.h"
#include "platform/PopUpButton.h"
#include "platform/Screen.h"
#include "platform/SegmentedControl.h"
#include "platform/Slider.h"
#include "platform/StatusButton.h"
#include "platform/Switch.h"
#include "platform/TableView.h"
#include "platform/TextField.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// What a user can click or type into; plain labels and status items (see `bar`) are left out.
bool isReachableControl(const platform::View& view) {
  // Tested before the casts below, so a status item stays out even where it would also match one
  // of them.
  if (dynamic_cast<const platform::StatusButton*>(&view)) return false;
  if (const auto* field = dynamic_cast<const platform::TextField*>(&view)) return field->isEditable();
  return dynamic_cast<const platform::Button*>(&view) || dynamic_cast<const platform::PopUpButton*>(&view) ||
         dynamic_cast<const platform::SegmentedControl*>(&view) || dynamic_cast<const platform::Switch*>(&view) ||
         dynamic_cast<const platform::Slider*>(&view) || dynamic_cast<const platform::ColorWell*>(&view) ||
         dynamic_cast<const platform::DatePicker*>(&view) || dynamic_cast<const platform::TableView*>(&view);
}

// Rounds to whole points, halves away from zero: 10.5, -0.5 gives "11,-1".
std::string globalPoint(double x, double y) {
  return std::to_string(static_cast<long>(std::lround(x))) + "," + std::to_string(static_cast<long>(std::lround(y)));
}

// Appends to `lines` depth first, a parent before its subviews. A hidden view ends the walk for
// its whole subtree, but one that is not a control, or is clipped away entirely, is still searched
// for controls inside it.
void listControls(const platform::View& view, double primaryHeight, std::vector<std::string>& lines) {
  if (view.isHidden()) return;
  if (isReachableControl(view)) {
    // The visible part, not the full bounds, gives the point: if only the left 40 points of a
    // 100-point button show, the middle lies 20 points from its left edge, where a click can land.
    const platform::Rect visible = view.visibleRect();
    if (visible.width() > 0 && visible.height() > 0) {
      const platform::Rect global = platform::ScreenSpace::globalFromAppKit(view.convertToScreen(visible), primaryHeight);
      const platform::Window* window = view.window();
      const bool focused = window && window->firstResponder() == &view;
      lines.push_back("    " + globalPoint(global.midX(), global.midY()) + "  " + view.describe() +
                      (focused ? "  (focused)" : ""));
    }
  }
  for (const auto& subview : view.subviews()) listControls(*subview, primaryHeight, lines);
}

// One of the system's windows: key while its application is in front.
void listSystemWindow(const sim::SimWindow& listed, const Console::Output& output) {
  const bool front = sim::Desktop::shared().frontmostPid() == listed.ownerPid;
  const std::string title = listed.name.empty() ? listed.ownerName : listed.name;
  output("  window " + std::to_string(listed.number) + " \"" + title + "\" at " +
         globalPoint(listed.bounds.minX(), listed.bounds.minY()) + " " + std::to_string(std::lround(listed.bounds.width())) +
         "x" + std::to_string(std::lround(listed.bounds.height())) + "  (system" + (front ? ", key)" : ")"));
  // No value means the number is not a system window with controls; the header then stands alone.
  const auto controls = sim::systemWindowControls(listed.number);
  for (const auto& control : controls.value_or(std::vector<sim::SystemWindowControl>{})) {
    output("    " + globalPoint(control.global.midX(), control.global.midY()) + "  " + control.description);
  }
}

}  // namespace

void addControlsCommands(Console& console, Console::Output output) {
  console.addCommand(
      "controls", "controls",
      "list the shown windows, front first, and the controls in each with the global point of its middle",
      [output](const std::vector<std::string>& args, Console::Done done) {
        // The command's own name is args[0], so a size of 1 means no arguments.
        if (args.size() != 1) {
          output("usage: controls");
          done();
          return;
        }
        const auto screens = platform::Screens::all();
        // The first screen is taken as the primary one, whose height the AppKit conversions below
        // need; with no screens it is 0.
        const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
        // The window server's list is front to back; the program's own windows are found by
        // number, and the system's own (the ask box, System Settings) list their buttons too.
        struct Shown {
          const platform::Window* own = nullptr;
          const sim::SimWindow* system = nullptr;
        };
        // Holds pointers, not copies, with exactly one of the two set per entry. The desktop's
        // list must therefore stay in place and unchanged until the loop below has read it.
        std::vector<Shown> shown;
        for (const sim::SimWindow& listed : sim::Desktop::shared().windows()) {
          platform::Window* window = listed.onScreen ? platform::Window::withNumber(listed.number) : nullptr;
          // The content view is checked here because the printing loop dereferences it without
          // asking again.
          if (window && window->isVisible() && window->contentView()) shown.push_back({window, nullptr});
          else if (!window && sim::systemWindowControls(listed.number)) shown.push_back({nullptr, &listed});
        }
        for (const Shown& entry : shown) {
          if (entry.system) {
            listSystemWindow(*entry.system, output);
            continue;
          }
          const platform::Window* window = entry.own;
          // Gathered before the header is printed, since whether there are any lines helps decide
          // if the window is listed at all.
          std::vector<std::string> lines;
          listControls(*window->contentView(), primaryHeight, lines);
          // Status items' own windows (see `bar`) have neither a title nor controls listed here.
          if (lines.empty() && window->title().empty()) continue;
          const platform::Rect frame = platform::ScreenSpace::globalFromAppKit(window->frame(), primaryHeight);
          output("  window " + std::to_string(window->windowNumber()) + " \"" + window->title() + "\" at " +
                 globalPoint(frame.minX(), frame.minY()) + " " + std::to_string(std::lround(frame.width())) + "x" +
                 std::to_string(std::lround(frame.height())) + (window->isKeyWindow() ? "  (key)" : ""));
          for (const auto& line : lines) output(line);
        }
        done();
      });
}
