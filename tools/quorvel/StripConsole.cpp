/*
 * Puts the strip item on the bar for inspection, prints where its slots sit, and takes it off
 * again on request. Showing it goes through the delegate, fills in missing pictures and then lists
 * each slot in global coordinates with its tool tip. The second command looks up the tool tip at
 * any point, so a middle printed by the first can be typed into it.
 */
#include "tools/quorvel/StripConsole.h"

#include "app/AppSettings.h"
#include "app/StatusIconGlyph.h"
#include "launch/AppDelegate.h"
#include "menu-bar/own-icons/DodiRerStripItem.h"
#include "platform/Screen.h"
#include "platform/SymbolCatalogue.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// Formats to at most one decimal: 12.34 becomes 12.3, then "12.300000", then "12.3". For 40 the
// zeros go up to the point and the point follows, giving "40"; the point keeps the trimming from
// eating the zeros of the whole part.
std::string number(double value) {
  const double rounded = std::round(value * 10) / 10;
  std::string text = std::to_string(rounded);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// The glyph a slot's feature item would show, for a slot whose item is off: the strip takes
// its pictures from the items, and the console shows the strip without them beside it.
std::optional<platform::Icon> featureGlyph(const std::string& slot) {
  const std::string symbol = AppSettings::shared().featureIcon(slot);
  // The apps slot has its own icon builder, while the other slots look their symbol up in the
  // catalogue and mark it as a template. An unknown symbol yields no picture.
  if (slot == "apps") return StatusIconGlyph::appsIcon(symbol);
  auto image = platform::SymbolCatalogue::symbol(symbol, 15, StatusIconGlyph::iconWeight);
  if (image) image->isTemplate = true;
  return image;
}

// Works on a copy of the slots and hands it back only if a picture was found, so a strip with
// nothing to fill is not set again. Slots that already have a picture keep it.
void fillEmptySlots(DodiRerStripItem& strip) {
  std::vector<DodiRerStripItem::Slot> slots = strip.slots();
  bool filled = false;
  for (auto& slot : slots) {
    if (slot.image) continue;
    slot.image = featureGlyph(slot.id);
    filled = filled || slot.image.has_value();
  }
  if (filled) strip.setSlots(std::move(slots));
}

}  // namespace

void addStripCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app) {
  console.addCommand("strip", "strip [off]",
                     "show the strip item with its Apps and Folders slots and list where each sits (off: take it away)",
                     [output, app](const std::vector<std::string>& args, Console::Done done) {
                       // "off" is the only word accepted after the command; any other argument, or
                       // more than one, prints the usage.
                       const bool off = args.size() == 2 && args[1] == "off";
                       if (args.size() > 2 || (args.size() == 2 && !off)) {
                         output("usage: strip [off]");
                         return done();
                       }
                       if (off) {
                         // The placement never makes the strip on its own, so only this verb
                         // puts one on the bar; its panels hold their anchor weakly.
                         AppDelegate& delegate = app();
                         // The message must come before the removal, since it depends on whether a
                         // strip is still there.
                         output(delegate.dodiRerStrip() ? "strip taken off the bar" : "no strip on the bar");
                         delegate.takeDodiRerStripOff();
                         return done();
                       }
                       DodiRerStripItem& strip = app().ensureDodiRerStrip();
                       // Filling comes before the anchors are read, so the positions printed are
                       // those of the strip with its pictures in place.
                       fillEmptySlots(strip);
                       const auto screens = platform::Screens::all();
                       // AppKit measures y upwards from the bottom of the first screen, so turning
                       // the rectangles into global points needs that screen's height. With no
                       // screens it is 0.
                       const double height = screens.empty() ? 0 : screens.front().frame.height();
                       const auto anchors = strip.anchorRects();
                       if (anchors.empty()) output("strip: no slot on the bar");
                       for (const auto& anchor : anchors) {
                         const platform::Rect global = platform::ScreenSpace::globalFromAppKit(anchor.rect, height);
                         const platform::Point middle{global.midX(), global.midY()};
                         // The tip is looked up at the slot's middle, the same point that is
                         // printed, and not at its corner.
                         output("slot " + anchor.id + " x=" + number(global.minX()) + " y=" + number(global.minY()) +
                                " w=" + number(global.width()) + " h=" + number(global.height()) + " middle=" +
                                number(middle.x) + "," + number(middle.y) + " tip=\"" +
                                sim::Driver().toolTipAt(middle) + "\"");
                       }
                       output("gap " + number(strip.gap()));
                       done();
                     });
  console.addCommand("tip", "tip X Y", "print the tool tip shown where the pointer rests at a global point",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       // The count is tested before each argument is read, so a missing coordinate
                       // leaves both empty and leads to the usage line.
                       const auto x = args.size() == 3 ? ConsoleArguments::coordinate(args[1]) : std::nullopt;
                       const auto y = args.size() == 3 ? ConsoleArguments::coordinate(args[2]) : std::nullopt;
                       if (!x || !y) {
                         output("usage: tip X Y");
                         done();
                         return;
                       }
                       const std::string tip = sim::Driver().toolTipAt(platform::Point{*x, *y});
                       output(tip.empty() ? "no tool tip" : "tool tip \"" + tip + "\"");
                       done();
                     });
}
