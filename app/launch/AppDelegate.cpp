/*
 * Writes one LAUNCH line to the diagnostics, giving the process ids, the build, the bundle path
 * and the arguments, then has the capture side note the screens.
 */
#include "app/launch/AppDelegate.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerCapture.h"
#include "platform/Bundle.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"

void AppDelegate::applicationDidFinishLaunching() {
  platform::assertMainThread("AppDelegate::applicationDidFinishLaunching");
  const auto& arguments = platform::ProcessInfo::arguments();
  std::string passed;
  // Index 0 is left out, so the arguments {prog, -a, b} give "-a b".
  for (std::size_t i = 1; i < arguments.size(); ++i) passed += (i > 1 ? " " : "") + arguments[i];
  const platform::Bundle& bundle = platform::Bundle::main();
  DodiRerDiag::line("LAUNCH pid " + std::to_string(platform::ProcessInfo::processIdentifier()) + " parent " +
                    std::to_string(platform::ProcessInfo::parentProcessIdentifier()) + " build " +
                    bundle.build().value_or("?") + " from " + bundle.path() + " args " + passed);
  DodiRerCapture::noteScreens();
}
