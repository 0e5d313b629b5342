/*
 * Offers two commands around the shield over the overflow arrow: one changes the simulated Screen
 * Recording permission, the other forces a shield attempt and reports it. The permission goes
 * through the simulation's driver, while the shield is reached through the manager's watch and
 * cover.
 */
#include "tools/quorvel/ShieldConsole.h"

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "platform/ScreenCapture.h"
#include "platform/sim/Driver.h"

#include <fmt/format.h>

#include <string>
#include <vector>

void addShieldCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand("recording", "recording on|off", "grant or withdraw the Screen Recording permission",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       // Anything but exactly one argument, "on" or "off", stops here, so the else
                       // branch below can only mean "off".
                       if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) {
                         output("usage: recording on|off");
                         done();
                         return;
                       }
                       sim::Driver driver;
                       if (args[1] == "on") {
                         driver.grant(sim::Permission::screenRecording);
                       } else {
                         driver.deny(sim::Permission::screenRecording);
                       }
                       // The answer is read back from the capture interface and not taken from the
                       // argument, so it shows what the program itself would now be told.
                       output(platform::ScreenCapture::preflightAccess() ? "Screen Recording granted"
                                                                         : "Screen Recording not granted");
                       done();
                     });
  console.addCommand("shield", "shield", "try the shield over the system's overflow arrow now and tell where it stands",
                     [output, manager](const std::vector<std::string>&, Console::Done done) {
                       DodiRerManagerController& controller = manager();
                       // The attempt comes before the cover is looked at, so the report describes
                       // its result and not an earlier state.
                       controller.shieldWatch().freshAttempt();
                       const DodiRerCoverController* cover = controller.cover.get();
                       // The cover may be null and the shield may have no frame; both lead to the
                       // "no shield yet" line.
                       if (cover && cover->shield().frame()) {
                         const auto& frame = *cover->shield().frame();
                         output(fmt::format("  shield over the arrow at {:.1f} ({:.1f} wide)", frame.minX(), frame.width()));
                       } else {
                         // The last refusal is added after a colon only when there is a cover and
                         // its text is not empty. Without one the line reads "  no shield yet -
                         // retries follow on their own".
                         output("  no shield yet" + (cover && !cover->shield().lastRefusal().empty()
                                                         ? ": " + cover->shield().lastRefusal()
                                                         : std::string()) +
                                " - retries follow on their own");
                       }
                       done();
                     });
}
