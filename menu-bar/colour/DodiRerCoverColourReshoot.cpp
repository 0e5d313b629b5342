// Taking the cover's colours again without planning it again: the bar under the cover is
// photographed, the packed picture recoloured onto it and every variant rebuilt. On the way
// it learns whether the revealed desktop darkens this bar.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/DodiRerBarColourMemoryLogic.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerDesktopReveal.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::ImageRef;

constexpr double kLookAgainDelay = 1.5;
constexpr double kRetryDelay = 0.4;
// Tries 0 to 3 may each queue one more, so photos that keep missing an exclusion are taken at most
// five times, as tries 0 to 4.
constexpr int kLastRetry = 3;

// Clamped before the cast, because converting a double outside int's range is undefined. A NaN or
// infinite value gives 0, and 24.4 points at scale 2 give 48.8, so 49 rows.
int rows(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), -1.0e6, 1.0e6));
}

// Reads a strip five columns wide and `height` rows high from column x. Callers check first that x
// lies inside the picture.
std::optional<std::vector<int>> leftColour(const ImageRef& picture, int x, int height) {
  if (!picture) return std::nullopt;
  return DodiRerBarMeasure::midLeftRGB(picture->cropped(x, 0, 5, height));
}

}  // namespace

// Works in stages over several turns of the main queue: check the cover, photograph the bar, check
// again, recolour, rebuild. Whatever held in one stage may have changed by the next, hence the
// repeated tests. A failure keeps the old picture.
void DodiRerCoverController::reshootCoverColours(DisplayID id, DisplayID main, int tries,
                                                 std::optional<platform::Date> lookAgainUntil) {
  // A fresh request takes a new number, which makes older runs drop out at their next check. A
  // retry keeps the number, because it continues the same request.
  if (tries == 0) ++coverReshootGeneration;
  const int generation = coverReshootGeneration;
  const platform::WeakRef<DodiRerCoverController> weak(this);
  // Called on the ways out below that end an attempt, so one failed photo does not stop the
  // repeated looks. Without a deadline it does nothing.
  const auto lookAgain = [weak, id, main, generation, lookAgainUntil] {
    DodiRerCoverController* cover = weak.get();
    if (cover && lookAgainUntil) cover->lookAgainAtCoverColours(id, main, generation, *lookAgainUntil);
  };
  platform::MainQueue::async([weak, id, main, tries, generation, lookAgain] {
    DodiRerCoverController* cover = weak.get();
    // Of two requests made in the same turn only the second gets past this point; the first finds
    // that the number has moved on.
    if (!cover || cover->coverReshootGeneration != generation) return;
    const auto screens = platform::Screens::all();
    const auto screen =
        std::ranges::find_if(screens, [&](const platform::Screen& each) { return displayID(each) == id; });
    const bool shown = cover->panel && cover->panel->isVisible() && cover->panel->alphaValue() > 0;
    // Both pictures are needed and must match in size, since they are handed to recoloured()
    // together as the icons' picture and the bar it was drawn on.
    const bool pictures = cover->tightBright && cover->tightBackground &&
                          cover->tightBright->width() == cover->tightBackground->width() &&
                          cover->tightBright->height() == cover->tightBackground->height();
    if (!shown || cover->suspendedForSolidBar || !pictures || screen == screens.end() ||
        !screen->frame.intersects(cover->panel->frame())) {
      return lookAgain();
    }
    const platform::Rect frame = cover->panel->frame();
    const ImageRef bright = cover->tightBright;
    const ImageRef background = cover->tightBackground;
    const platform::Screen on = *screen;
    const double top = screens.front().frame.maxY();
    const double panelTop = top - frame.maxY();
    // Cuts off the part of the panel above its screen. With the first screen's top at 900, a panel
    // from 876 to 910 on that screen has panelTop = -10, so y = 0 and the photo is 24 points high.
    const double y = std::max(panelTop, top - on.frame.maxY());
    const platform::Rect rect = platform::Rect::make(frame.minX(), y, frame.width(), (top - frame.minY()) - y);

    std::vector<std::uint32_t> excluded;
    // The cover's own windows and its mirrors must stay out of the photo, or the cover would take
    // its colours from itself and not from the bar beneath.
    for (const std::uint32_t number : cover->captureExcludingCoverPanels()) excluded.push_back(number);
    for (const auto& [display, mirror] : cover->mirrors) {
      if (mirror.panel) excluded.push_back(mirror.panel->windowNumber());
    }
    std::erase_if(excluded, [](std::uint32_t number) {
      const platform::Window* window = platform::Window::withNumber(number);
      return !window || !window->isVisible();
    });

    cover->capture.set(rect, on, excluded, false, [=](DodiRerCapture::SetResult result) {
      DodiRerCoverController* cover = weak.get();
      if (!cover) return;
      const std::string display = std::to_string(id);
      if (!result || !result->background) {
        DodiRerDiag::line("COVER own-colour re-shoot on display " + display + " FAILED - no photo of its bar");
        return lookAgain();
      }
      const auto holder = barHolderID();
      // The photo fits only the picture, panel frame and bar holder it was taken for. If one of
      // them changed while the capture ran, using it would put old colours on a newer cover.
      if (cover->coverReshootGeneration != generation || cover->tightBright != bright || !cover->panel ||
          cover->panel->frame() != frame || !holder || *holder != main) {
        DodiRerDiag::line("COVER own-colour re-shoot on display " + display +
                          " dropped - the picture or the screens changed meanwhile");
        return lookAgain();
      }
      // One of our windows may be in this photo, so its colours cannot be used. The retry carries
      // no deadline; the repeated looks go on from the lookAgain() of this attempt.
      if (result->missedExclusions > 0) {
        if (tries <= kLastRetry) {
          platform::MainQueue::asyncAfter(kRetryDelay, [weak, id, main, tries] {
            if (DodiRerCoverController* cover = weak.get())
              cover->reshootCoverColours(id, main, tries + 1, std::nullopt);
          });
        }
        return lookAgain();
      }

      const int width = bright->width();
      const int height = bright->height();
      const int fromX = DodiRerBarDimLogic::recolourFromX(frame.minX(), frame.width(), width, on.notchRightEdge);
      const double scale = DodiRerBarDimLogic::snappedScale(width, frame.width());
      const int bandRows = rows(rect.height() * scale);
      // Where the photo starts inside the picture. In the case of a panel reaching 10 points above
      // its screen, scale 2 gives topRow = 20 and bandRows = 48 for the 24 points photographed.
      const int topRow = rows((rect.minY() - panelTop) * scale);
      const platform::Image& photo = *result->background;
      const ImageRef plain = DodiRerBarDimLogic::plainPicture(photo, width, height, topRow, bandRows);
      // Needed only when the cover paints further down than its band, for example 60 rows shown
      // against a picture of 48. Otherwise it stays null and no tall pictures are built.
      ImageRef below;
      if (height < cover->tightShownRows)
        below = DodiRerBarDimLogic::plainPicture(photo, width, cover->tightShownRows, topRow, bandRows);
      const ImageRef recoloured = plain ? DodiRerBarPicture::recoloured(bright, plain, fromX, background) : nullptr;
      if (!recoloured) {
        DodiRerDiag::line("COVER own-colour recolour on display " + display + " FAILED - picture kept");
        return lookAgain();
      }
      if (DodiRerDiag::isOn()) {
        DodiRerDiag::save(recoloured, result->background, "mirror");
        DodiRerDiag::save(bright, background, "mirror-source");
      }

      // A verdict needs one photo from before the reveal and one from under it. An earlier photo
      // within 0.8 s of the change may show a bar caught halfway, so it is not used. This has to
      // run before the rebase, which replaces the earlier background.
      if (cover->desktopRevealed && !cover->tightShotRevealed &&
          !DodiRerBarDimLogic::withinRevealSettle(cover->tightShotAt, cover->revealChangedAt) && fromX >= 2 &&
          background->width() > fromX && plain->width() > fromX) {
        const auto before = leftColour(background, fromX - 2, background->height());
        const auto after = leftColour(plain, fromX - 2, plain->height());
        if (before && after) {
          // Taken while tightBackground is still the earlier photo, because revealKey() reads the
          // bar's greyness from it.
          const std::string key = cover->revealKey(on);
          const bool darkens = DodiRerDesktopReveal::barDarkened(*before, *after);
          cover->revealDarkens[key] = darkens;
          DodiRerDiag::line("COVER a look under the revealed desktop: bar " + colourText(before) + " -> " +
                            colourText(after) + " - " + (darkens ? "it darkens" : "it does not darken") + "  (" + key +
                            ")");
        }
      }

      cover->rebaseCoverPicture(recoloured, plain, below, on);
      cover->tightShotMainID = main;
      // Records the state that belongs to the new photo. followDesktopReveal() and
      // lookIfGreyBarDims() read it, so it must be updated together with the pictures.
      cover->tightShotRevealed = cover->desktopRevealed;
      cover->tightShotAt = platform::Clock::now();
      // The position is kept relative to the screen's right edge: a panel starting at 1000 on a
      // screen that ends at 1440 is stored as -440.
      cover->lastBarPhotos[BarKey{id, main}] =
          BarPhoto{plain, frame.minX() - on.frame.maxX(), frame.width(), std::nullopt};

      std::optional<std::vector<int>> was;
      if (fromX + 8 >= 2 && fromX + 8 < width) was = leftColour(bright, fromX + 6, height);
      std::optional<std::vector<int>> now;
      if (fromX >= 2 && plain->width() > fromX) now = leftColour(plain, fromX - 2, plain->height());
      DodiRerDiag::line("COVER recoloured onto display " + display + "'s own bar under display " +
                        std::to_string(main) + "  bar " + colourText(was) + "  onto " + colourText(now));

      cover->showTight();
      if (cover->tight) {
        cover->shield().redrawOn(cover->tight->inputs.screen);
      }
      lookAgain();
    });
  });
}

// Repeats the re-shoot every 1.5 s or so until the deadline, by handing `until` on each time. With
// 4 s left, looks begin after about 1.5 s and a little over 3 s, and the following one finds the
// time over. A newer re-shoot, a returned main screen or a cover placed elsewhere ends the chain.
void DodiRerCoverController::lookAgainAtCoverColours(DisplayID id, DisplayID main, int generation,
                                                     platform::Date until) {
  platform::MainQueue::asyncAfter(
      kLookAgainDelay, [weak = platform::WeakRef<DodiRerCoverController>(this), id, main, generation, until] {
        DodiRerCoverController* cover = weak.get();
        if (!cover || cover->coverReshootGeneration != generation || !(platform::Clock::now() < until) ||
            !cover->mainScreenGone() || !cover->placedScreen || cover->placedScreen->id != id || barHolderID() != main)
          return;
        DodiRerDiag::line("COVER looks at display " + std::to_string(id) +
                          "'s own colours again (macOS can grey that bar after the change)");
        cover->reshootCoverColours(id, main, 0, until);
      });
}

// Builds every variant from one bright picture and its background, so that barPicture() cannot mix
// old and new colours. A null `below` means there is nothing to paint under the band.
void DodiRerCoverController::rebaseCoverPicture(const ImageRef& bright, const ImageRef& background,
                                                const ImageRef& below, const std::optional<platform::Screen>& screen) {
  tightBright = bright;
  tightBackground = background;
  const bool dims = darkensWhenDimmed(screen);
  tightDim = DodiRerBarPicture::dimmedGlyphs(bright, background, dims);
  tightDimBackground = dims ? DodiRerBarPicture::darkenedBar(background) : nullptr;
  tightRevealed = DodiRerBarPicture::revealedPicture(bright, background);
  tightDimRevealed = tightDim ? DodiRerBarPicture::revealedPicture(tightDim, background) : nullptr;
  // Cleared before the early returns below: barPicture() prefers tightShownBright as its base, so
  // a leftover would go on showing the old colours.
  tightShownBright.reset();
  tightShownDim.reset();
  tightShownRevealed.reset();
  tightShownDimRevealed.reset();
  if (!below) return;
  std::vector<DodiRerTightCompose::ColumnRange> columns;
  // The stored ranges include their last column, while the composer gets an end one past it: 10 to
  // 19 becomes 10 and 20.
  for (const auto& range : tightShownColumns) columns.push_back({range.first, range.last + 1});
  const ImageRef tall = DodiRerBarPicture::belowBand(bright, below, tightShownRows, columns);
  const ImageRef tallBackground = DodiRerBarPicture::belowBand(background, below, tightShownRows, columns);
  // The tall picture and its background are used as a pair. If either fails, neither is kept and
  // the cover falls back to the pictures of band height.
  if (!tall || !tallBackground) return;
  tightShownBright = tall;
  tightShownDim = DodiRerBarPicture::dimmedGlyphs(tall, tallBackground, dims);
  tightShownRevealed = DodiRerBarPicture::revealedPicture(tall, tallBackground);
  tightShownDimRevealed = tightShownDim ? DodiRerBarPicture::revealedPicture(tightShownDim, tallBackground) : nullptr;
  DodiRerDiag::line("COVER paints below its band again on the new colours (" +
                    std::to_string(tightShownColumns.size()) + " stretch(es), " + std::to_string(tightShownRows) +
                    " rows)");
}

// Gives keys such as "5/dark/false". The last part depends on the current tightBackground, so the
// key of a display can change with a new photo; without a photo the grey test gets no colour.
std::string DodiRerCoverController::revealKey(const platform::Screen& screen) const {
  std::optional<std::vector<int>> colour;
  if (tightBackground) colour = DodiRerBarMeasure::midRowMedianRGB(tightBackground);
  return DodiRerBarDimLogic::revealKey(displayID(screen), currentMode() == BarMode::dark, onMacOSGrey(screen, colour));
}

