#include "tools/quorvel/DiagConsole.h"

#include "app/DodiRerDiag.h"
#include "app/DodiRerDiagLook.h"
#include "launch/AppDelegate.h"
#include "launch/diagnostics/DodiRerDiagLookText.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Paths.h"

#include <map>
#include <string>
#include <utility>

namespace {

// Diagnostics read the "ON" marker at most every 5 s; a text look asked for before then waits.
constexpr int kTextLookTries = 7;

const std::map<std::string, std::string>& lookMarkers() {
  static const std::map<std::string, std::string> markers = {
      {"text", "RENDER_TEXT"}, {"panel", "RENDER_PANEL"}, {"drill", "RENDER_DRILL"}};
  return markers;
}

bool placeMarker(const std::string& name) {
  const std::string folder = DodiRerDiag::dir();
  (void)platform::Files::createFolders(folder, platform::Files::kPrivateFolder);
  return platform::Files::writeAtomically(platform::Paths::join(folder, name), "", platform::Files::kPrivateFile)
      .has_value();
}

void renderTextSoon(std::function<AppDelegate&()> app, int triesLeft) {
  if (triesLeft <= 0) return;
  if (!platform::Files::exists(platform::Paths::join(DodiRerDiag::dir(), "RENDER_TEXT"))) return;
  DodiRerDiagLook::renderTextIfAsked([app](platform::Menu& menu) {
    if (auto* manager = app().dodiRerManager()) manager->menuNeedsUpdate(menu);
  });
  platform::MainQueue::asyncAfter(1, [app, triesLeft] { renderTextSoon(app, triesLeft - 1); });
}

}  // namespace

void addDiagCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app) {
  console.addCommand("diag", "diag on|off", "switch the diagnostics folder on or off (its \"ON\" marker)",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       const std::string choice = args.size() == 2 ? args[1] : "";
                       const std::string marker = platform::Paths::join(DodiRerDiag::dir(), "ON");
                       if (choice == "on") {
                         output(placeMarker("ON") ? "diag: on in " + DodiRerDiag::dir() + " (read within 5 s)"
                                                  : "diag: could not write " + marker);
                       } else if (choice == "off") {
                         (void)platform::Files::remove(marker);
                         output("diag: off");
                       } else {
                         output("usage: diag on|off");
                       }
                       done();
                     });
  console.addCommand("render", "render text|panel|drill", "leave the marker that asks for a diagnostic look",
                     [output, app](const std::vector<std::string>& args, Console::Done done) {
                       const auto found = args.size() == 2 ? lookMarkers().find(args[1]) : lookMarkers().end();
                       if (found == lookMarkers().end()) {
                         output("usage: render text|panel|drill");
                         done();
                         return;
                       }
                       if (!placeMarker(found->second)) {
                         output("render: could not write " + found->second);
                         done();
                         return;
                       }
                       output("render: " + found->second + " left in " + DodiRerDiag::dir());
                       if (found->first == "text") renderTextSoon(app, kTextLookTries);
                       done();
                     });
}
