/*
 * Two commands act on icons of the simulated bar through the driver: one changes an icon's content
 * and posts the matching notice, the other drags an icon or leaves it held under the button. Both
 * find the item by name first and copy its id and texts, because the pointer leads into the
 * desktop's own list, which the driver then changes. Whatever is reported about the item
 * afterwards is looked up again by that id.
 */
#include "tools/quorvel/GlyphConsole.h"

#include "platform/Event.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/ConsoleArguments.h"
#include "tools/quorvel/ConsoleText.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// No icon in the bar is wider.
constexpr double kMostIconPoints = 400;

// Another application's first icon with that bundle identifier, in the order they were made.
const sim::SimStatusItem* firstForeignItem(const std::string& bundleIdentifier) {
  sim::Desktop& desktop = sim::Desktop::shared();
  for (const auto& item : desktop.bar().items()) {
    // Skips the overflow arrow and items that have a `place`. `draggedItem` has no such test on
    // `place`, so the two lookups can answer differently for one identifier.
    if (item.overflowArrow || item.place) continue;
    if (item.bundleIdentifier == bundleIdentifier) return &item;
  }
  return nullptr;
}

// The item with that autosave name, else the first of that bundle identifier (ours included).
const sim::SimStatusItem* draggedItem(const std::string& name) {
  sim::Desktop& desktop = sim::Desktop::shared();
  // The first pass covers the whole bar before bundle identifiers are tried, so an autosave name
  // wins even over a matching bundle that stands earlier. Items without an autosave name are left
  // out, or an empty argument would match them.
  for (const auto& item : desktop.bar().items()) {
    if (!item.overflowArrow && !item.autosaveName.empty() && item.autosaveName == name) return &item;
  }
  for (const auto& item : desktop.bar().items()) {
    if (!item.overflowArrow && item.bundleIdentifier == name) return &item;
  }
  return nullptr;
}

// Where the item stands on the active display's bar now, when it stands on it.
std::optional<platform::Rect> frameOnActiveBar(std::uint64_t id) {
  sim::Desktop& desktop = sim::Desktop::shared();
  // Each display has its own layout, so the same id can occur in several; the active display's
  // frame is the one wanted.
  const std::uint32_t active = desktop.bar().activeDisplay(desktop);
  for (const auto& layout : desktop.bar().layouts(desktop)) {
    if (layout.display != active) continue;
    for (const auto& placed : layout.items) {
      // An item laid out in another spot than the bar itself gives no frame, which callers report
      // as being off the bar.
      if (placed.id == id && placed.spot == sim::ItemSpot::bar) return placed.frame;
    }
  }
  return std::nullopt;
}

}  // namespace

void addGlyphCommands(Console& console, Console::Output output) {
  console.addCommand(
      "glyph", "glyph BUNDLE [WIDTH]",
      "change the look (and width in points) of an application's first icon and post its glyph-change notice",
      [output](const std::vector<std::string>& args, Console::Done done) {
        // Without a third word `args[2]` is not read and the width stays empty, which later means
        // that the present width is kept.
        const auto width =
            args.size() == 3 ? ConsoleArguments::points(args[2], kMostIconPoints) : std::optional<double>();
        // An empty width is an error when a third word was given, and fine when it was not. The
        // lower bound of 1 is tested here, the upper one is passed to the parser above.
        if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && (!width || *width < 1))) {
          output("usage: glyph BUNDLE [WIDTH] (WIDTH in points, 1 to 400)");
          done();
          return;
        }
        const sim::SimStatusItem* item = firstForeignItem(args[1]);
        if (!item) {
          output("glyph: no icon of another application with the bundle " + args[1] + " (see bar)");
          done();
          return;
        }
        // Copied out before the driver changes the item; `before` has to be the old width for the
        // comparison below.
        const std::uint64_t id = item->id;
        const double before = item->contentWidth;
        const double after = width.value_or(before);
        sim::Driver driver;
        if (!driver.setItemContent(id, after)) {
          output("glyph: the icon of " + args[1] + " cannot be changed");
          done();
          return;
        }
        // True when the width differs: 24 to 30 posts the notice with layout=1, while no WIDTH, or
        // the same one again, posts layout=0.
        const bool layout = after != before;
        driver.postGlyphChanged(args[1], layout);
        // Looked up afresh so that the line shows the label after the change.
        const sim::SimStatusItem* changed = sim::Desktop::shared().bar().item(id);
        output(fmt::format("{} now shows {}, {:.1f} pt wide; glyph notice posted (layout={})", args[1],
                           changed ? changed->label : std::string("?"), after, layout ? 1 : 0));
        done();
      });
  console.addCommand(
      "drag", "drag BUNDLE|AUTOSAVE X [hold]",
      "Command-drag an icon so that it lands at global x, as the user would; hold: press it with Command and "
      "move to x with the button still down, so a shot shows it held (up X Y cmd drops it)",
      [output](const std::vector<std::string>& args, Console::Done done) {
        const bool hold = args.size() == 4 && args[3] == "hold";
        // The `||` binds before the `?`, so a fourth word other than `hold` leaves `x` empty and
        // leads to the usage line.
        const auto x = args.size() == 3 || hold ? ConsoleArguments::coordinate(args[2]) : std::nullopt;
        if (!x) {
          output("usage: drag BUNDLE|AUTOSAVE X [hold] (a global x, see bar)");
          done();
          return;
        }
        const sim::SimStatusItem* item = draggedItem(args[1]);
        if (!item) {
          output("drag: no icon with the bundle or autosave name " + args[1] + " (see bar)");
          done();
          return;
        }
        const std::uint64_t id = item->id;
        const std::string label = item->autosaveName.empty() ? item->label : item->autosaveName;
        if (hold) {
          // Holding needs a visible spot to press on, so the frame is read before the first mouse
          // event.
          const auto from = frameOnActiveBar(id);
          if (!from) {
            output("drag: " + label + " is not on the bar");
            done();
            return;
          }
          // The hand's way: onto the icon, Command and the button down, then along the bar.
          sim::Driver driver;
          // One height for the whole way, so the pointer travels level along the bar.
          const double y = from->midY();
          driver.postMouseMove({from->midX(), y});
          driver.postMouseDown({from->midX(), y}, sim::MouseButton::left, platform::ModifierFlag::command);
          // Four equal steps, the last one exactly at x: from a middle of 100 to x 300 the pointer
          // goes to 150, 200, 250 and 300. No button-up follows, so the icon stays held after the
          // command has ended.
          for (int step = 1; step <= 4; ++step) driver.postMouseMove({from->midX() + (*x - from->midX()) * step / 4, y});
          output(fmt::format("holding {} at {},{:g} (its slot {} stays open until up)", label, args[2], y,
                             ConsoleText::frame(*from)));
          done();
          return;
        }
        if (!sim::Driver().commandDrag(id, *x)) {
          output("drag: " + label + " cannot be dragged");
          done();
          return;
        }
        // Read after the drag, so it shows where the icon landed and not where it was asked to go.
        const auto frame = frameOnActiveBar(id);
        output("dragged " + label + (frame ? " to " + ConsoleText::frame(*frame) : std::string(" off the bar")));
        done();
      });
}
