// Taking the cover's colours again without planning it again: the bar under the cover is
// photographed, the packed picture recoloured onto it and every variant rebuilt. On the way
// it learns whether the revealed desktop darkens this bar.

#include "menu-bar/colour/BarBrightness.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/DodiRerBarColourMemoryLogic.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerDesktopReveal.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::ImageRef;

constexpr double kLookAgainDelay = 1.5;
constexpr double kRetryDelay = 0.4;
constexpr int kLastRetry = 3;

// Converting a non-finite or huge double to int is undefined, so the first becomes 0 and the
// second is held within a million either way.
int rows(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), -1.0e6, 1.0e6));
}

// Reads a slice five pixels wide starting at x, or nothing for a null picture.
std::optional<std::vector<int>> leftColour(const ImageRef& picture, int x, int height) {
  if (!picture) return std::nullopt;
  return DodiRerBarMeasure::midLeftRGB(picture->cropped(x, 0, 5, height));
}

}  // namespace

// Works in three stages: a check on a later main-queue turn, a photograph of the bar, then the
// recolouring in the capture's answer. The generation and the captured pictures tie the stages
// together, and a result that no longer fits is dropped. Failures leave the current picture in
// place.
void BarBrightness::reshootCoverColours(DisplayID id, DisplayID main, int tries,
                                        std::optional<platform::Date> lookAgainUntil) {
  // Only a fresh request takes a new number. A retry runs under the current one, so the look-again
  // loop scheduled beside it stays valid.
  if (tries == 0) ++reshootGeneration_;
  const int generation = reshootGeneration_;
  const platform::WeakRef<BarBrightness> weak(this);
  // Called at nearly every way out, so that one failed photograph does not end the loop. Without a
  // date it does nothing.
  const auto lookAgain = [weak, id, main, generation, lookAgainUntil] {
    BarBrightness* brightness = weak.get();
    if (brightness && lookAgainUntil) brightness->lookAgainAtCoverColours(id, main, generation, *lookAgainUntil);
  };
  // Deferred to a later turn, so of several fresh requests made in one turn only the last gets
  // past the generation check.
  platform::MainQueue::async([weak, id, main, tries, generation, lookAgain] {
    BarBrightness* brightness = weak.get();
    if (!brightness || brightness->reshootGeneration_ != generation) return;
    const Needs& needs = brightness->needs_;
    const auto screens = platform::Screens::all();
    const auto screen =
        std::ranges::find_if(screens, [&](const platform::Screen& each) { return needs.displayID(each) == id; });
    const DodiRerCoverPanel* panel = needs.coverPanel();
    // A panel that is ordered in but fully transparent counts as not shown.
    const bool shown = panel && panel->isVisible() && panel->alphaValue() > 0;
    const ImageRef bright = needs.brightPicture();
    const ImageRef background = needs.backgroundPicture();
    const bool pictures = bright && background && bright->width() == background->width() &&
                          bright->height() == background->height();
    if (!shown || needs.suspendedForSolidBar() || !pictures || screen == screens.end() ||
        !screen->frame.intersects(panel->frame())) {
      return lookAgain();
    }
    const platform::Rect frame = panel->frame();
    const platform::Screen on = *screen;
    const double top = screens.front().frame.maxY();
    const double panelTop = top - frame.maxY();
    // Keeps the photograph within the display when the panel reaches above it. With the top at
    // 1080 and a panel from 1056 to 1090, panelTop is -10, y is 0 and the height 24.
    const double y = std::max(panelTop, top - on.frame.maxY());
    const platform::Rect rect = platform::Rect::make(frame.minX(), y, frame.width(), (top - frame.minY()) - y);

    std::vector<std::uint32_t> excluded = needs.windowsToExclude();
    for (const std::uint32_t number : needs.copyWindows()) excluded.push_back(number);
    // Numbers whose window has gone or is hidden are dropped, as nothing of them can be in the
    // photograph.
    std::erase_if(excluded, [](std::uint32_t number) {
      const platform::Window* window = platform::Window::withNumber(number);
      return !window || !window->isVisible();
    });

    needs.capture.set(rect, on, excluded, false, [=](DodiRerCapture::SetResult result) {
      BarBrightness* brightness = weak.get();
      if (!brightness) return;
      const Needs& needs = brightness->needs_;
      const std::string display = std::to_string(id);
      if (!result || !result->background) {
        DodiRerDiag::line("COVER own-colour re-shoot on display " + display + " FAILED - no photo of its bar");
        return lookAgain();
      }
      const auto holder = needs.barHolderID();
      const DodiRerCoverPanel* panel = needs.coverPanel();
      // The capture takes time. Colours taken for another picture, panel frame or main display
      // would be painted in the wrong place, so any difference drops the result.
      if (brightness->reshootGeneration_ != generation || needs.brightPicture() != bright || !panel ||
          panel->frame() != frame || !holder || *holder != main) {
        DodiRerDiag::line("COVER own-colour re-shoot on display " + display +
                          " dropped - the picture or the screens changed meanwhile");
        return lookAgain();
      }
      // A window that should have been left out may be in this photograph, so its colours are not
      // used.
      if (result->missedExclusions > 0) {
        // Tries 0 to 3 each lead to another attempt, so a request takes at most five photographs
        // before it gives up.
        if (tries > kLastRetry) return lookAgain();
        // The look-again loop waits out the retry's pause too.
        platform::MainQueue::asyncAfter(kRetryDelay, [weak, id, main, tries, lookAgain] {
          BarBrightness* brightness = weak.get();
          if (!brightness) return;
          // The retry gets no date, because lookAgain below carries the loop on; passing it here
          // as well would start two loops.
          brightness->reshootCoverColours(id, main, tries + 1, std::nullopt);
          lookAgain();
        });
        return;
      }

      const int width = bright->width();
      const int height = bright->height();
      const int fromX = DodiRerBarDimLogic::recolourFromX(frame.minX(), frame.width(), width, on.notchRightEdge);
      const double scale = DodiRerBarDimLogic::snappedScale(width, frame.width());
      const int bandRows = rows(rect.height() * scale);
      // The rows above the photographed band, where the panel reaches past the display. For the
      // panel above at two pixels per point, topRow is 20 and bandRows is 48.
      const int topRow = rows((rect.minY() - panelTop) * scale);
      const platform::Image& photo = *result->background;
      const ImageRef plain = DodiRerBarDimLogic::plainPicture(photo, width, height, topRow, bandRows);
      ImageRef below;
      const int shownRows = needs.shownRows();
      // Needed only when the cover paints further down than the packed picture reaches.
      if (height < shownRows) below = DodiRerBarDimLogic::plainPicture(photo, width, shownRows, topRow, bandRows);
      // A failed plain picture yields null here too, so both failures end in the one check below.
      const ImageRef recoloured = plain ? DodiRerBarPicture::recoloured(bright, plain, fromX, background, plain->colorSpace()) : nullptr;
      if (!recoloured) {
        DodiRerDiag::line("COVER own-colour recolour on display " + display + " FAILED - picture kept");
        return lookAgain();
      }
      if (DodiRerDiag::isOn()) {
        DodiRerDiag::save(recoloured, result->background, "mirror");
        DodiRerDiag::save(bright, background, "mirror-source");
      }

      // Learns the reveal's effect by comparing the old background with the new plain bar. That
      // holds only when the old one was shot with the desktop in place, outside the settle time;
      // otherwise both might show the same state. The slice starts two pixels left of fromX, hence
      // the bounds.
      if (brightness->desktopRevealed_ && !needs.shotRevealed() &&
          !DodiRerBarDimLogic::withinRevealSettle(needs.shotAt(), brightness->revealChangedAt_) && fromX >= 2 &&
          background->width() > fromX && plain->width() > fromX) {
        const auto before = leftColour(background, fromX - 2, background->height());
        const auto after = leftColour(plain, fromX - 2, plain->height());
        if (before && after) {
          const std::string key = brightness->revealKey(on);
          const bool darkens = DodiRerDesktopReveal::barDarkened(*before, *after);
          // Stored before the cover shows its picture again, so revealPictureWanted can already
          // answer from it.
          brightness->revealDarkens_[key] = darkens;
          DodiRerDiag::line("COVER a look under the revealed desktop: bar " + needs.colourText(before) + " -> " +
                            needs.colourText(after) + " - " + (darkens ? "it darkens" : "it does not darken") +
                            "  (" + key + ")");
        }
      }

      // The new pictures are handed over before showPacked, which would otherwise put the old ones
      // up again.
      needs.takeReshot(Reshot{recoloured, plain, below, on, id, main, frame});

      std::optional<std::vector<int>> was;
      // These two colours serve the log line alone; one whose slice would start outside its
      // picture stays empty.
      if (fromX + 8 >= 2 && fromX + 8 < width) was = leftColour(bright, fromX + 6, height);
      std::optional<std::vector<int>> now;
      if (fromX >= 2 && plain->width() > fromX) now = leftColour(plain, fromX - 2, plain->height());
      DodiRerDiag::line("COVER recoloured onto display " + display + "'s own bar under display " +
                        std::to_string(main) + "  bar " + needs.colourText(was) + "  onto " + needs.colourText(now));

      needs.showPacked();
      needs.redrawShield();
      lookAgain();
    });
  });
}

// Waits 1.5 s and then starts a fresh re-shoot, which calls back here when it ends. The chain
// stops once the date has passed, the cover's display is back, the cover or the main display has
// moved, or another fresh request has taken a new number.
void BarBrightness::lookAgainAtCoverColours(DisplayID id, DisplayID main, int generation, platform::Date until) {
  platform::MainQueue::asyncAfter(
      kLookAgainDelay, [weak = platform::WeakRef<BarBrightness>(this), id, main, generation, until] {
        BarBrightness* brightness = weak.get();
        if (!brightness || brightness->reshootGeneration_ != generation || !(platform::Clock::now() < until) ||
            !brightness->needs_.mainScreenGone() || brightness->needs_.placedScreenID() != id ||
            brightness->needs_.barHolderID() != main)
          return;
        DodiRerDiag::line("COVER looks at display " + std::to_string(id) +
                          "'s own colours again (macOS can grey that bar after the change)");
        // The same end date is handed on, so repeating does not prolong the loop. Zero tries also
        // gives each round its full set of retries.
        brightness->reshootCoverColours(id, main, 0, until);
      });
}
