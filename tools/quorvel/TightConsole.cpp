/*
 * Registers four console commands around the packed cover: one stores and applies the spacing
 * setting, two change the simulated bar through sim::Driver, and one reads back where icons are
 * drawn. Each handler turns its words into checked values before it touches anything, and a word
 * that does not parse ends in the usage line. Each path calls done() exactly once, after its
 * output.
 */
#include "tools/quorvel/TightConsole.h"

#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "platform/Defaults.h"
#include "platform/StatusButton.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/ConsoleArguments.h"
#include "tools/quorvel/ConsoleText.h"
#include "tools/quorvel/DisplayConsole.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Upper limit handed to the parser for N in `highlight`; the real item count of the process is
// checked separately.
constexpr std::uint64_t kMostItems = 1000;

// Maps the command's word to a highlight. An unknown word gives nullopt, which is distinct from
// `none`, a valid look that draws the item plain.
std::optional<sim::ItemHighlight> highlightNamed(const std::string& word) {
  if (word == "spill") return sim::ItemHighlight::spill;
  if (word == "pill") return sim::ItemHighlight::pill;
  if (word == "none") return sim::ItemHighlight::none;
  return std::nullopt;
}

}  // namespace

void addTightCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand("tight", "tight on|off", "switch Tight Icon Spacing on or off, as the setting does",
                     [output, manager](const std::vector<std::string>& args, Console::Done done) {
                       // A wrong word count and a word that onOff() does not accept both leave
                       // this empty, so one test below covers both.
                       const auto on = args.size() == 2 ? ConsoleArguments::onOff(args[1]) : std::nullopt;
                       if (!on) {
                         output("usage: tight on|off");
                         done();
                         return;
                       }
                       // The value is stored before the manager is told, because
                       // applyTightSpacingSetting() takes no argument that would carry the new
                       // state.
                       platform::Defaults::standard().set(HideSettings::kTightSpacingKey, *on);
                       manager().applyTightSpacingSetting();
                       output(*on ? "Tight Icon Spacing on - the next hide packs the bar"
                                  : "Tight Icon Spacing off - the next hide uses the plain cover");
                       done();
                     });
  console.addCommand("highlight", "highlight PID N spill|pill|none",
                     "draw a process's Nth item (1: its first) opened: highlight, pill or plain",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       // Prints the usage line and also finishes the command, so `return usage()`
                       // is a complete exit and must not be followed by another done().
                       const auto usage = [&] {
                         output("usage: highlight PID N spill|pill|none");
                         done();
                       };
                       if (args.size() != 4) return usage();
                       // The limit is 1073741824, which fits a signed 32-bit pid_t, so the cast
                       // further down does not change the number.
                       const auto pid = ConsoleArguments::wholeNumber(args[1], 1u << 30);
                       const auto index = ConsoleArguments::wholeNumber(args[2], kMostItems);
                       const auto look = highlightNamed(args[3]);
                       // N counts from 1. Zero has to be refused here, since `*index - 1` on an
                       // unsigned zero would wrap to a huge subscript. The optionals are tested
                       // before `*index` is read.
                       if (!pid || !index || *index == 0 || !look) return usage();
                       sim::Driver driver;
                       const auto items = driver.itemsOf(static_cast<pid_t>(*pid));
                       // N equal to the item count is still valid: with 3 items, 3 picks items[2]
                       // and 4 gets this message.
                       if (*index > items.size()) {
                         output(fmt::format("process {} has {} items", *pid, items.size()));
                         done();
                         return;
                       }
                       driver.setItemHighlight(items[*index - 1], *look);
                       output(fmt::format("item {} of process {} drawn {}", *index, *pid, args[3]));
                       done();
                     });
  console.addCommand("overlay", "overlay X Y W H | overlay N LAYER",
                     "lay another application's window over the bar at a global rectangle (points, y down), or "
                     "one of the front application filling display N at LAYER",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       // Three words mean the `N LAYER` form. The helper receives the words
                       // unparsed and returns the line to print, so its result is shown as it
                       // comes.
                       if (args.size() == 3) {
                         output(screenFillingOverlay(args));
                         done();
                         return;
                       }
                       // These stay empty unless there are exactly five words, so a wrong count
                       // falls into the same usage check as a number that does not parse.
                       std::optional<double> x, y, width, height;
                       if (args.size() == 5) {
                         x = ConsoleArguments::coordinate(args[1]);
                         y = ConsoleArguments::coordinate(args[2]);
                         width = ConsoleArguments::points(args[3], 100000);
                         height = ConsoleArguments::points(args[4], 100000);
                       }
                       // Width and height must be above zero, while X and Y have no sign check
                       // here, so a rectangle may start at a negative global coordinate.
                       if (!x || !y || !width || !height || *width <= 0 || *height <= 0) {
                         output("usage: overlay X Y W H | overlay N LAYER");
                         done();
                         return;
                       }
                       const auto number = sim::Driver().addOverlayWindow(
                           platform::Rect::make(*x, *y, *width, *height), "com.example.overlay");
                       // Echoes the words as typed, not the parsed numbers, next to the window
                       // number the driver returned.
                       output(fmt::format("overlay window {} over {} {} {} {}", number, args[1], args[2], args[3],
                                          args[4]));
                       done();
                     });
  console.addCommand("anchors", "anchors", "where the packed cover draws our buttons and other applications' icons",
                     [output, manager](const std::vector<std::string>&, Console::Done done) {
                       // Counts the lines printed by both loops, so that an empty result can be
                       // reported once at the end.
                       int lines = 0;
                       for (const auto& [id, route] : manager().drawnIcons().routes()) {
                         // Only routes of our own buttons are listed from this table; the icons of
                         // other applications come from the last broadcast below.
                         if (route.kind != replay::TightRoute::Kind::own) continue;
                         const auto drawn = DodiRerDrawnAnchor::drawnRect(route.button);
                         // A route whose button has no drawn rectangle is skipped and not counted.
                         if (!drawn) continue;
                         output(fmt::format("  {:<4} drawn at {:.1f},{:.1f} {:.1f}x{:.1f}", id, drawn->minX(),
                                            drawn->minY(), drawn->width(), drawn->height()));
                         ++lines;
                       }
                       // Each entry pairs a bundle identifier with a sequence of numbers, printed
                       // in stored order with one decimal and a leading space each.
                       for (const auto& [bundleID, rect] : DodiRerAnchorBroadcast::last()) {
                         std::string numbers;
                         for (const double value : rect) numbers += fmt::format(" {:.1f}", value);
                         output("  " + ConsoleText::visibleKey(bundleID) + numbers);
                         ++lines;
                       }
                       if (lines == 0) output("no drawn anchors - the packed cover is not up");
                       done();
                     });
}
