// Following what makes the system redraw the bars without the cover's picture changing: a
// click that moves the active bar before our buttons follow, the desktop being revealed or
// coming back, and our buttons turning up on the cover's former display.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerActiveBar.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerDesktopReveal.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace {

constexpr double kPredictionSeconds = 1.6;
// Must stay longer than kPredictionSeconds: the follow-up returns early while the prediction still
// runs, so a shorter delay would leave an outdated record that nothing here clears.
constexpr double kFollowUpDelay = 1.65;
constexpr double kRevealSettle = 0.8;

std::string idText(std::optional<std::uint32_t> id) { return id ? std::to_string(*id) : "?"; }

}  // namespace

// Takes the clicked display as the active bar for 1.6 s, and barIsDimmed() puts this guess before
// what the system reports. With fewer than two screens, or without `tight`, only the grey-bar look
// at the top is made.
void DodiRerCoverController::clickMovesActiveBar(platform::Point global) {
  lookAfterClickWithGreyUp();
  const auto screens = platform::Screens::all();
  if (screens.size() < 2 || !tight) return;
  // Half-open on the far edges, as a mouse location is tested against a screen.
  const auto on = std::ranges::find_if(screens, [&](const platform::Screen& screen) {
    const auto& f = screen.frame;
    // With frames from 0 to 1440 and from 1440 to 2880, x = 1440 belongs to the second screen
    // alone. On y it is the upper edge that counts as inside and the lower one that does not.
    return global.x >= f.minX() && global.x < f.maxX() && global.y > f.minY() && global.y <= f.maxY();
  });
  if (on == screens.end()) return;
  const auto clicked = displayID(*on);
  if (!clicked) return;
  std::optional<DisplayID> current;
  if (activeBarScreen) {
    if (const auto buttons = activeBarScreen()) current = displayID(*buttons);
  }
  const platform::Date now = platform::Clock::now();
  // A running prediction outranks the place of our buttons: a second click on the predicted
  // display changes nothing, while a click back on the buttons' display must replace the
  // prediction. Without one, a click where the buttons already are moves nothing.
  if (predictedActiveBar && predictedActiveBar->until > now) {
    if (predictedActiveBar->id == *clicked) return;
  } else if (current && *current == *clicked) {
    return;
  }
  // Stored before the two calls below, because both reach barIsDimmed(), which reads it.
  predictedActiveBar = PredictedBar{*clicked, now + kPredictionSeconds};
  DodiRerDiag::line("COVER a click on display " + std::to_string(*clicked) +
                    " - its bar is the active one before our buttons follow (they are on " + idText(current) + ")");
  redrawBrightness();
  lookIfGreyBarDims();
  platform::MainQueue::asyncAfter(
      kFollowUpDelay, [weak = platform::WeakRef<DodiRerCoverController>(this), id = *clicked] {
        DodiRerCoverController* cover = weak.get();
        // A later click replaces the record with another id or a later end; either way this
        // follow-up leaves it to the one which that click queued.
        if (!cover || !cover->predictedActiveBar || cover->predictedActiveBar->id != id ||
            platform::Clock::now() < cover->predictedActiveBar->until)
          return;
        cover->predictedActiveBar.reset();
        std::optional<DisplayID> buttons;
        if (cover->activeBarScreen) {
          if (const auto screen = cover->activeBarScreen()) buttons = displayID(*screen);
        }
        // Buttons on the clicked display confirm the guess, so the picture stays. Otherwise the
        // bar is drawn again, and with the prediction cleared the system's own answer decides.
        if (buttons == id) return;
        DodiRerDiag::line("COVER click on display " + std::to_string(id) + " did not move our buttons (still on " +
                          idText(buttons) + "), macOS's active bar is on " + idText(DodiRerActiveBar::displayID()));
        cover->redrawBrightness();
      });
}

// Answers true only when the reveal state differs from the last one seen. Pictures already at hand
// are swapped at once; a new photo waits until the bar has settled.
bool DodiRerCoverController::followDesktopReveal() {
  const bool revealed = DodiRerDesktopReveal::readNow();
  if (revealed == desktopRevealed) return false;
  const platform::Date now = platform::Clock::now();
  desktopRevealed = revealed;
  revealChangedAt = now;
  shield_->followDesktopReveal(revealed, now);
  DodiRerDiag::line(revealed ? "COVER the desktop is revealed" : "COVER the desktop is back");
  redrawBrightness();
  if (tight) shield_->redrawOn(tight->inputs.screen);
  platform::MainQueue::asyncAfter(
      kRevealSettle, [weak = platform::WeakRef<DodiRerCoverController>(this), revealed, changedAt = now] {
        DodiRerCoverController* cover = weak.get();
        // If the desktop has flipped back by now, the state no longer matches the one this check
        // was queued for, and the check queued by the later change decides instead.
        if (!cover || cover->desktopRevealed != revealed || !cover->tight || !cover->panel ||
            !cover->panel->isVisible() || cover->fullScreenBar().coverShown())
          return;
        const platform::Screen screen = cover->tight->inputs.screen;
        const auto id = displayID(screen);
        const auto main = barHolderID();
        if (!id || !main) return;
        // A verdict counts only for the same display, appearance and greyness, the three parts of
        // the key; one learnt on a dark bar says nothing about a light one.
        const bool known = cover->revealDarkens.contains(cover->revealKey(screen));
        if (!DodiRerBarDimLogic::reshootAfterReveal(revealed, cover->tightShotRevealed, cover->tightShotAt, changedAt,
                                                    known))
          return;
        DodiRerDiag::line(std::string("COVER its colours taken again ") +
                          (revealed ? "under the revealed desktop" : "with the desktop back"));
        cover->reshootCoverColours(*id, *main, 0, std::nullopt);
      });
  return true;
}

// Shows the cover on its bar only if the visible panel was placed on this same display and
// mainScreenGone() holds; in other cases the call has no effect.
void DodiRerCoverController::ourButtonsAway(const platform::Screen& on) {
  if (!mainScreenGone() || !tight) return;
  const auto id = displayID(on);
  if (!id || !placedScreen || placedScreen->id != *id || !panel || !panel->isVisible()) return;
  coverShownOnItsBar(*id);
}
