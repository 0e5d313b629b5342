/*
 * Two commands write the hover-reveal switch and the auto-hide delay to the settings store. Each
 * turns its word into an optional first; an empty one prints the usage line and leaves the store
 * untouched.
 */
#include "tools/quorvel/HoverConsole.h"

#include "app/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/Value.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
// The keys are spelled out here, so one that is renamed in the settings has to be renamed here as
// well.
constexpr const char* kHoverRevealKey = "settings.declutterHoverRevealEnabled";
constexpr const char* kAutoHideKey = "settings.declutterAutoHideSeconds";
// The upper limit given to the number parser. The help and usage texts spell out the 5 themselves
// and have to change with it.
constexpr std::uint64_t kMostAutoHideSeconds = 5;
}  // namespace

void addHoverCommands(Console& console, Console::Output output) {
  console.addCommand("hover", "hover on|off", "reveal hidden icons while the pointer rests on the chevron",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       // The count is tested first, so `args[1]` is read only when it exists.
                       const auto on = args.size() == 2 ? ConsoleArguments::onOff(args[1]) : std::nullopt;
                       if (!on) {
                         output("usage: hover on|off");
                         done();
                         return;
                       }
                       AppSettings& settings = AppSettings::shared();
                       // The write comes before the callback, so a listener that reads the setting
                       // finds the new value.
                       settings.store().set(kHoverRevealKey, platform::Value(*on));
                       if (settings.onDeclutterHoverChange) settings.onDeclutterHoverChange();
                       output(std::string("hover reveal ") + (*on ? "on" : "off"));
                       done();
                     });
  console.addCommand("autohide", "autohide N", "hide revealed icons again N seconds (0 to 5) after the pointer left the bar",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       const auto seconds =
                           args.size() == 2 ? ConsoleArguments::wholeNumber(args[1], kMostAutoHideSeconds) : std::nullopt;
                       // Tests whether a number was parsed, not its value: 0 passes and is stored.
                       if (!seconds) {
                         output("usage: autohide N (0 to 5)");
                         done();
                         return;
                       }
                       AppSettings::shared().store().set(kAutoHideKey, platform::Value(static_cast<std::int64_t>(*seconds)));
                       // 0 stands for off, so it gets a line of its own in place of "after 0 s".
                       output(*seconds == 0 ? std::string("auto-hide off (a hover reveal hides 2 s after the pointer leaves)")
                                            : "auto-hide after " + std::to_string(*seconds) + " s");
                       done();
                     });
}
