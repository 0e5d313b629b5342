#include "platform/sim/Driver.h"

#include "platform/sim/FullScreenWorld.h"
#include "platform/sim/DropWorld.h"
#include "platform/sim/SessionWorld.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/ScriptWorld.h"
#include "platform/sim/ShellWorld.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimWorkspace.h"

#include "platform/ColorPanel.h"
#include "platform/Defaults.h"
#include "platform/EventMonitor.h"
#include "platform/SymbolCatalogue.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/QuickLookPanel.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/SystemLog.h"
#include "platform/posix/PngCodec.h"
#include "platform/sim/DesktopRenderer.h"

#include <algorithm>

namespace sim {

void Driver::resetWorldForTesting(const std::string& home, platform::Date start) {
  platform::RunLoop::main().useVirtualTime(start);
  platform::Paths::setHomeForTesting(home);
  platform::Defaults::reloadForTesting();
  platform::NotificationCenter::shared().removeAllForTesting();
  platform::DistributedCenter::shared().removeAllForTesting();
  forgetRunningApplicationsObserversForTesting();
  platform::ColorPanel::resetForTesting();
  platform::QuickLookPanel::resetForTesting();
  Driver().clearOpenHandlers();
  Desktop::shared().reset();
  resetColourForTesting();
  platform::EventMonitor::removeAllForTesting();
  platform::SymbolCatalogue::resetForTesting();
  PasteboardWorld::shared().reset();
  DropWorld::shared().reset();
  ShellWorld::shared().reset();
  FullScreenWorld::shared().reset();
  SessionWorld::shared().reset();
  ScriptWorld::shared().reset();
  NotesWorld::shared().reset();
  // The world starts with the system's wallpaper store in place, as a Mac does.
  if (auto written = Driver().writeWallpaperStore(); !written) {
    platform::SystemLog(platform::kLogSubsystem, "sim").error("wallpaper store: " + written.error());
  }
}

void Driver::advance(platform::TimeInterval seconds) { platform::RunLoop::main().advance(seconds); }

void Driver::runUntilIdle() { platform::RunLoop::main().runUntilIdle(); }

std::uint32_t Driver::addDisplay(platform::Rect frame, double scale, std::string name) {
  std::uint32_t number = 1;
  {
    const auto held = desktop_.lock();
    for (const auto& display : desktop_.displays()) {
      if (display.number) number = std::max(number, *display.number + 1);
    }
    desktop_.displays().push_back(Display{number, frame, scale, "SIM-DISPLAY-" + std::to_string(number), std::move(name), 24});
  }
  desktop_.record("display added " + std::to_string(number));
  screensChanged();
  return number;
}

void Driver::removeDisplay(std::uint32_t number) {
  {
    const auto held = desktop_.lock();
    std::erase_if(desktop_.displays(), [&](const Display& display) { return display.number == number; });
  }
  desktop_.record("display removed " + std::to_string(number));
  screensChanged();
}

pid_t Driver::launchApp(const std::string& bundleIdentifier, const std::string& name, const LaunchOptions& options) {
  const pid_t pid = desktop_.nextPid();
  SimProcess process{pid, bundleIdentifier, name, "/Applications/" + name + ".app"};
  process.role = options.role;
  process.activationPolicy = options.role == BundleRole::agent            ? platform::ActivationPolicy::accessory
                             : options.role == BundleRole::backgroundOnly ? platform::ActivationPolicy::prohibited
                                                                          : platform::ActivationPolicy::regular;
  process.menus = options.menus;
  desktop_.processes().push_back(std::move(process));
  desktop_.record("launch " + std::to_string(pid) + " " + bundleIdentifier);
  announceLaunch(pid);
  return pid;
}

void Driver::quitApp(pid_t pid) {
  std::optional<SimProcess> ended;
  {
    // The bar's sync rewrites the window list too; none of this calls out.
    const auto held = desktop_.lock();
    auto& processes = desktop_.processes();
    if (const auto found = std::ranges::find(processes, pid, &SimProcess::pid); found != processes.end()) {
      ended = *found;
      processes.erase(found);
    }
    desktop_.bar().removeItems(pid);
    std::erase_if(desktop_.windows(), [&](const SimWindow& window) { return window.ownerPid == pid; });
    desktop_.bar().sync(desktop_);
    desktop_.record("quit " + std::to_string(pid));
  }
  if (ended) announceTermination(*ended);
}

std::expected<void, std::string> Driver::snapshotPng(std::size_t displayIndex, const std::string& path) {
  const auto& displays = desktop_.displays();
  if (displayIndex >= displays.size()) return std::unexpected("no display " + std::to_string(displayIndex));
  const platform::ImageRef picture = DesktopRenderer::render(displays[displayIndex]);
  if (!picture) return std::unexpected(std::string("the display has no area to picture"));
  if (auto written = platform::PngCodec::write(*picture, path, platform::Files::kPlainFile); !written) {
    return std::unexpected(written.error().message);
  }
  return {};
}

}  // namespace sim
