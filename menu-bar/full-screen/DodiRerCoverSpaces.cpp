// The copies' visibility after a Space change.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/full-screen/SolidBarPause.h"

#include <algorithm>

namespace {

using Controller = DodiRerCoverController;

}  // namespace

void Controller::refreshMirrorVisibility() {
  if (!shownRegion || solidBarPause_->suspendedForSolidBar()) return;
  const auto screens = platform::Screens::all();
  for (auto& [display, mirror] : mirrors) {
    if (!mirror.panel) continue;
    const bool filled = fullScreenWindowFills(display);
    mirror.panel->setAlphaValue(filled ? 0 : 1);
    mirror.panel->setIgnoresMouseEvents(filled || (panel && panel->ignoresMouseEvents()));
    const auto screen = std::ranges::find_if(screens, [&](const platform::Screen& each) { return each.number == display; });
    if (screen != screens.end()) copyFullScreen_->applyMirrorFullScreen(display, *screen, filled);
  }
}
