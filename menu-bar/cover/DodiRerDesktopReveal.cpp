#include "menu-bar/cover/DodiRerDesktopReveal.h"

#include "platform/ProcessInfo.h"
#include "platform/WindowServer.h"

#include <algorithm>

namespace DodiRerDesktopReveal {
namespace {

constexpr const char* kRevealOwner = "WindowManager";
constexpr int kRevealLayer = 18;
constexpr double kRevealMinSidePt = 200;
constexpr int kDarkFloor = 20;
constexpr double kDarkerFactor = 0.9;

}  // namespace

bool readNow() {
  if (platform::ProcessInfo::operatingSystemVersion().majorVersion < 27) return false;
  std::vector<Window> windows;
  for (const auto& info : platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly)) {
    if (info.ownerName != kRevealOwner) continue;
    windows.push_back(Window{info.ownerName, info.layer, info.bounds});
  }
  return isRevealed(windows);
}

bool isRevealed(const std::vector<Window>& windows) {
  return std::ranges::any_of(windows, [](const Window& window) {
    return window.owner == kRevealOwner && window.layer == kRevealLayer && window.bounds.width() >= kRevealMinSidePt &&
           window.bounds.height() >= kRevealMinSidePt;
  });
}

bool barDarkened(const std::vector<int>& before, const std::vector<int>& after) {
  if (before.size() < 3 || after.size() < 3) return false;
  if (std::max({before[0], before[1], before[2]}) < kDarkFloor) return false;
  for (int channel = 0; channel < 3; ++channel) {
    if (!(static_cast<double>(after[channel]) <= kDarkerFactor * static_cast<double>(before[channel]))) return false;
  }
  return true;
}

}  // namespace DodiRerDesktopReveal
