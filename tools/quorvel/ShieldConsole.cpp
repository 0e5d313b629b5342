#include "tools/quorvel/ShieldConsole.h"

#include "platform/ScreenCapture.h"
#include "platform/sim/Driver.h"

#include <string>
#include <vector>

void addShieldCommands(Console& console, Console::Output output) {
  console.addCommand("recording", "recording on|off", "grant or withdraw the Screen Recording permission",
                     [output](const std::vector<std::string>& args, Console::Done done) {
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
                       output(platform::ScreenCapture::preflightAccess() ? "Screen Recording granted"
                                                                         : "Screen Recording not granted");
                       done();
                     });
}
