// The small facts about a bar (mode, grey) that the copies and colour matching share, the windows
// a photograph leaves out, and the forwards to the copies' windows.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Appearance.h"
#include "platform/StatusButton.h"

#include <algorithm>
#include <cmath>

namespace {

// The difference has to be above this; 12 itself is still the flat colour.
constexpr int kGreyChannelSlack = 12;

}  // namespace

// The first display that the panel's frame touches wins, in the order the platform lists them. A
// panel that lies on no display gives none, and sync then hides the copies.
std::optional<platform::Screen> DodiRerCoverController::coverPanelScreen() const {
  if (!panel_) return std::nullopt;
  const platform::Rect frame = panel_->frame();
  for (const auto& screen : platform::Screens::all()) {
    if (screen.frame.intersects(frame)) return screen;
  }
  return std::nullopt;
}

std::vector<std::uint32_t> DodiRerCoverController::captureExcludingCoverPanels(bool visibleOnly) const {
  std::vector<std::uint32_t> out;
  // Any of the three panels may be missing and is then left out. The windows of the copies are not
  // part of this list.
  for (const auto* each : {panel_.get(), shield_->panel(), away_->panel()}) {
    if (each && (!visibleOnly || each->isVisible())) out.push_back(each->windowNumber());
  }
  return out;
}

BarMode DodiRerCoverController::currentMode() const {
  // An override beats the status button, and the button beats the fill's own mode. Each later
  // source is asked just when the earlier ones give nothing.
  if (modeOverride_) return *modeOverride_;
  if (hooks.modeSource) {
    if (platform::StatusButton* button = hooks.modeSource()) {
      const auto match = platform::Appearance::bestMatch(
          button->effectiveAppearance(),
          {platform::AppearanceName::vibrantLight, platform::AppearanceName::vibrantDark});
      // Anything other than a light match counts as dark, including no match at all.
      return match == platform::AppearanceName::vibrantLight ? BarMode::light : BarMode::dark;
    }
  }
  return fill_.mode();
}

bool DodiRerCoverController::onMacOSGrey(const platform::Screen& screen,
                                         const std::optional<std::vector<int>>& colour) const {
  const auto id = BarLookup::displayID(screen);
  if (!id) return false;
  // Either of these records settles the question without a colour. Otherwise both the given colour
  // and a remembered flat colour are needed, and a missing one means not grey.
  if (colourLooks_->barOverWallpaper().contains(*id) || BarColourMemory::greySeen().contains(*id)) return true;
  if (!colour) return false;
  const auto flat = BarColourMemory::rememberedFlatColour(screen);
  if (!flat) return false;
  const auto differs = DodiRerBarMeasure::colourDiff(*colour, *flat);
  // Colours that cannot be compared give no difference and count as not grey.
  return differs && *differs > kGreyChannelSlack;
}

// --- Forwards to the copies' windows ---

void DodiRerCoverController::syncMirrors() { copyWindows_->sync(); }

void DodiRerCoverController::bridgeCopyBeforeCoverLeaves(DodiRerCoverPanel& coverPanel,
                                                         const platform::Screen& screen) {
  // The view goes along just when the panel is this controller's own; for another panel the bridge
  // gets null, since view_ would not belong to it.
  copyWindows_->bridgeBeforeCoverLeaves(coverPanel, &coverPanel == panel_.get() ? view_ : nullptr, screen);
}
