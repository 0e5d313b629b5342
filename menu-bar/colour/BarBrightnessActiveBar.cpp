// Following what makes the system redraw the bars without the cover's picture changing: a
// click that moves the active bar before our buttons follow, the desktop being revealed or
// coming back, our buttons moving to another bar, and their turning up on the cover's former
// display.

#include "menu-bar/colour/BarBrightness.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerActiveBar.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerDesktopReveal.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace {

constexpr double kPredictionSeconds = 1.6;
constexpr double kFollowUpDelay = 1.65;
constexpr double kRevealSettle = 0.8;

std::string idText(std::optional<std::uint32_t> id) { return id ? std::to_string(*id) : "?"; }

}  // namespace

// Predicts the active bar from a click, redraws for it at once, and withdraws the prediction later
// if our buttons did not follow.
void BarBrightness::clickMovesActiveBar(platform::Point global) {
  // Runs for every click, before the checks that can end this method, so it also happens on a
  // single display.
  needs_.lookAfterClickWithGreyUp();
  const auto screens = platform::Screens::all();
  if (screens.size() < 2 || !needs_.packedScreen()) return;
  // Half-open on the far edges, as a mouse location is tested against a screen.
  const auto on = std::ranges::find_if(screens, [&](const platform::Screen& screen) {
    const auto& f = screen.frame;
    return global.x >= f.minX() && global.x < f.maxX() && global.y > f.minY() && global.y <= f.maxY();
  });
  if (on == screens.end()) return;
  const auto clicked = needs_.displayID(*on);
  if (!clicked) return;
  std::optional<DisplayID> current;
  if (const auto buttons = needs_.activeBarScreen()) current = needs_.displayID(*buttons);
  const platform::Date now = platform::Clock::now();
  // A live prediction outranks the place of our buttons. With the buttons on display 1 and a click
  // on 2, a quick click back on 1 must replace the prediction, although the buttons never left 1.
  if (predictedActiveBar_ && predictedActiveBar_->until > now) {
    if (predictedActiveBar_->id == *clicked) return;
  } else if (current && *current == *clicked) {
    return;
  }
  // Set before the redraw, because barIsDimmed reads it to decide which bars are dimmed.
  predictedActiveBar_ = PredictedBar{*clicked, now + kPredictionSeconds};
  DodiRerDiag::line("COVER a click on display " + std::to_string(*clicked) +
                    " - its bar is the active one before our buttons follow (they are on " + idText(current) + ")");
  redrawBrightness();
  lookIfGreyBarDims();
  platform::MainQueue::asyncAfter(kFollowUpDelay, [weak = platform::WeakRef<BarBrightness>(this), id = *clicked] {
    BarBrightness* brightness = weak.get();
    // Leaves a newer prediction alone. After clicks on 2, 1 and 2 again the first timer finds its
    // own id, but the later end time shows that the prediction belongs to the last click.
    if (!brightness || !brightness->predictedActiveBar_ || brightness->predictedActiveBar_->id != id ||
        platform::Clock::now() < brightness->predictedActiveBar_->until)
      return;
    brightness->predictedActiveBar_.reset();
    std::optional<DisplayID> buttons;
    if (const auto screen = brightness->needs_.activeBarScreen()) buttons = brightness->needs_.displayID(*screen);
    // When the buttons arrived, the prediction was right and the pictures already match; otherwise
    // the redraw below undoes it.
    if (buttons == id) return;
    DodiRerDiag::line("COVER click on display " + std::to_string(id) + " did not move our buttons (still on " +
                      idText(buttons) + "), macOS's active bar is on " + idText(DodiRerActiveBar::displayID()));
    brightness->redrawBrightness();
  });
}

void BarBrightness::followActiveBar() {
  std::optional<DisplayID> active;
  if (const auto screen = needs_.activeBarScreen()) active = needs_.displayID(*screen);
  // The buttons have caught up, so the prediction has served its purpose. This comes before the
  // early return, because it must happen even when the active display is the one last noted.
  if (predictedActiveBar_ && active && predictedActiveBar_->id == *active) predictedActiveBar_.reset();
  if (active == lastActiveBarID_) return;
  // Noted even when the cover is hidden, so the same move is not handled again on the next call.
  // An unknown display is remembered as empty and counts as a change too.
  lastActiveBarID_ = active;
  needs_.swapCopyBrightness();
  if (!needs_.packedScreen() || needs_.mainScreenGone() || !coverVisible()) return;
  DodiRerDiag::line("COVER our buttons are on display " + (active ? std::to_string(*active) : std::string("?")) +
                    " now - pictures redrawn bright or dimmed");
  needs_.refreshCopies();
  lookIfGreyBarDims();
  needs_.redrawShield();
}

// Redraws at once with what is already known about the bar, then after the settle time decides
// whether new colours must be photographed.
bool BarBrightness::followDesktopReveal() {
  const bool revealed = DodiRerDesktopReveal::readNow();
  if (revealed == desktopRevealed_) return false;
  const platform::Date now = platform::Clock::now();
  // Both fields change before the redraw, since revealPictureWanted and the settle checks read
  // them.
  desktopRevealed_ = revealed;
  revealChangedAt_ = now;
  needs_.shieldFollowsReveal(revealed, now);
  DodiRerDiag::line(revealed ? "COVER the desktop is revealed" : "COVER the desktop is back");
  redrawBrightness();
  needs_.redrawShield();
  platform::MainQueue::asyncAfter(
      kRevealSettle, [weak = platform::WeakRef<BarBrightness>(this), revealed, changedAt = now] {
        BarBrightness* brightness = weak.get();
        // The desktop went the other way during the wait, and that change has started a timer of
        // its own.
        if (!brightness || brightness->desktopRevealed_ != revealed) return;
        const Needs& needs = brightness->needs_;
        const auto packed = needs.packedScreen();
        if (!packed || !brightness->coverVisible() || needs.fullScreenCoverShown()) return;
        const platform::Screen screen = *packed;
        const auto id = needs.displayID(screen);
        const auto main = needs.barHolderID();
        if (!id || !main) return;
        // Looked up after the wait, so a verdict learned in the meantime is taken into account.
        const bool known = brightness->revealDarkens_.contains(brightness->revealKey(screen));
        if (!DodiRerBarDimLogic::reshootAfterReveal(revealed, needs.shotRevealed(), needs.shotAt(), changedAt, known))
          return;
        DodiRerDiag::line(std::string("COVER its colours taken again ") +
                          (revealed ? "under the revealed desktop" : "with the desktop back"));
        // Zero tries makes this a fresh request, which supersedes re-shoots under way; without a
        // date it does not repeat.
        brightness->reshootCoverColours(*id, *main, 0, std::nullopt);
      });
  return true;
}

void BarBrightness::ourButtonsAway(const platform::Screen& on) {
  if (!needs_.mainScreenGone() || !needs_.packedScreen()) return;
  const auto id = needs_.displayID(on);
  // An empty placed display compares unequal to any id, so a cover that was never placed is left
  // alone.
  if (!id || needs_.placedScreenID() != *id || !coverVisible()) return;
  needs_.coverShownOnItsBar(*id);
}
