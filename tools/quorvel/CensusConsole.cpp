#include "tools/quorvel/CensusConsole.h"

#include "menu-bar/DodiRerManagerController.h"
#include "platform/sim/Driver.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// U+0001 inside keys, made visible as U+2401.
std::string visibleKey(const std::string& key) {
  std::string out;
  for (const char c : key) {
    if (c == '\x01') {
      out += "\u2401";
    } else {
      out += c;
    }
  }
  return out;
}

std::string frameText(const platform::Rect& frame) {
  return fmt::format("{:.1f},{:.1f} {:.1f}x{:.1f}", frame.minX(), frame.minY(), frame.width(), frame.height());
}

}  // namespace

void addCensusCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand("census", "census", "read other applications' bar items and list the manager's cache",
                     [output, manager](const std::vector<std::string>&, Console::Done done) {
                       DodiRerManagerController& controller = manager();
                       controller.refreshCache();
                       output("  " + std::to_string(controller.cache.size()) + " items");
                       for (const auto& entry : controller.cache) {
                         output("  " + visibleKey(entry.key) + "  \"" + entry.displayName + "\"  owner " +
                                entry.bundleID + "  frame " + frameText(entry.frame) +
                                (entry.hidden ? "  hidden" : ""));
                       }
                       done();
                     });
  console.addCommand("lock", "lock on|off", "lock or unlock the simulated screen",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) {
                         output("usage: lock on|off");
                         done();
                         return;
                       }
                       sim::Driver().setScreenLocked(args[1] == "on");
                       output(args[1] == "on" ? "screen locked" : "screen unlocked");
                       done();
                     });
}
