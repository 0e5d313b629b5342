// The cover while a full-screen application's bar is pulled down: the packed icons drawn on a
// photograph of the solid bar's own colour, so that the hidden icons stay hidden, faded in
// while the bar is down and out when it goes up.

#include "menu-bar/full-screen/FullScreenBarCover.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerPanelFade.h"
#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"
#include "menu-bar/full-screen/FullScreenBarMath.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/packed/TightState.h"
#include "platform/Appearance.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <limits>

namespace {

// Attempts count from 1, so one sequence takes at most eight photos, with seven gaps adding up to
// at least 1.75 s.
constexpr int kLastAttempt = 8;
constexpr double kShotGap = 0.25;
constexpr double kShowFade = 0.15;
constexpr double kHideFade = 0.1;

std::string inkText(std::optional<long long> ink) { return ink ? std::to_string(*ink) : "-"; }

// What the photograph was taken for, to drop it when the cover moved on meanwhile.
struct ShotFor {
  DodiRerTightCoverPlan::Layout layout;
  // Only compared with the current panel, never dereferenced, so it may outlive the panel it
  // names.
  const DodiRerCoverPanel* panel = nullptr;
  int takedowns = 0;
  // Not checked by stillHolds(): a bar change during the shot does not discard the photo. The
  // count is stored with the picture, and the next pull-down sees from it that a fresh one is due.
  int changes = 0;

  [[nodiscard]] bool stillHolds(const FullScreenBarCover::Needs& needs) const {
    const cover::TightState* tight = needs.packed();
    return needs.suspendedForSolidBar() && tight && needs.coverShown() && tight->layout == layout &&
           needs.panel() == panel && needs.takedowns() == takedowns;
  }
};

}  // namespace

// --- The reveal watcher's callback ---

void FullScreenBarCover::fullScreenRevealChanged(bool revealed) {
  // Three ways lead to a picture on pull-down, cheapest first: the kept photograph of the same
  // layout, the desktop picture if its fill matches the one known for this application, and last a
  // new photo sequence, which shows nothing until a shot is accepted or its colour matches.
  if (!needs_.suspendedForSolidBar() || needs_.slidingIn()) return;
  DodiRerDiag::line(revealed ? "FULLSCREEN bar pulled down" : "FULLSCREEN bar gone up");
  if (!revealed) return setFullScreenCover(false, false);

  const platform::WeakRef<FullScreenBarCover> weak(this);
  const auto shootLater = [weak] {
    platform::MainQueue::async([weak] {
      if (auto* self = weak.get()) self->shootFullScreenBar(1, std::nullopt);
    });
  };

  FullScreenBarPicture& bar = needs_.bar;
  const cover::TightState* tight = needs_.packed();
  DodiRerCoverView* view = needs_.view();
  const auto& picture = bar.picture();
  if (picture && tight && picture->layout == tight->layout) {
    // The contents are set before the fade starts, so an earlier picture does not show through in
    // its first frames.
    if (view) view->layer().contents = picture->image;
    setFullScreenCover(true, false);
    // A picture shot at change 4 while the counter now reads 5 is still shown, as its layout fits,
    // but a replacement is queued.
    if (picture->changes != needs_.barChanges()) {
      DodiRerDiag::line("FULLSCREEN picture shown while a fresh one is taken - the bar changed since it was shot");
      shootLater();
    }
    return;
  }

  const auto* reveal = bar.reveal();
  const bool sawHidden = reveal && reveal->state().sawHidden;
  const auto key = fullScreenFillKey();
  const auto known = key ? bar.knownFill(*key) : platform::ImageRef{};
  const bool fillKnown = known != nullptr;
  const platform::ImageRef bright = needs_.brightPicture();
  // All four must hold: the strip was seen hidden during this watch, a fill is remembered for the
  // key, a bright picture exists, and the two have the same fill. Otherwise the desktop picture
  // could stand out against the solid bar.
  if (sawHidden && fillKnown && bright && FullScreenBarMath::sameFillAsPixel(bright, known)) {
    bar.setFill(known);
    if (view) view->layer().contents = bright;
    setFullScreenCover(true, true);
    if (needs_.brightPictureChanges() == needs_.barChanges()) {
      DodiRerDiag::line("FULLSCREEN desktop picture shown - fill known, no photo");
    } else {
      DodiRerDiag::line(
          "FULLSCREEN desktop picture shown - fill known, a fresh photo taken under it: the bar changed since it was "
          "shot");
      shootLater();
    }
    return;
  }

  DodiRerDiag::line("FULLSCREEN photo needed - signalled " + std::string(sawHidden ? "true" : "false") + ", key " +
                    key.value_or("-") + ", fill known " + (fillKnown ? "true" : "false") + ", known " +
                    std::to_string(bar.knownFillCount()));
  shootFullScreenBar(1, std::nullopt);
}

// --- The photo sequence ---

bool FullScreenBarCover::barDown() const {
  // Reads the watcher's present state, since the bar may have gone up again while a photo or a gap
  // was pending.
  const auto* reveal = needs_.bar.reveal();
  return reveal && reveal->state().revealed;
}

void FullScreenBarCover::nextAfterGap(int attempt, std::optional<int> ink, bool mustStayPaused) {
  platform::MainQueue::asyncAfter(
      kShotGap, [weak = platform::WeakRef<FullScreenBarCover>(this), attempt, ink, mustStayPaused] {
        auto* self = weak.get();
        if (!self) return;
        self->needs_.bar.setShotInFlight(false);
        // Failed photos ask for this check; the other retries leave it to shootFullScreenBar(),
        // which tests the pause itself.
        if (mustStayPaused && !self->needs_.suspendedForSolidBar()) return;
        if (self->barDown()) self->shootFullScreenBar(attempt + 1, ink);
      });
}

// Runs one attempt, and the capture callback decides what follows: retry after a gap, drop the
// result, or compose and show the picture. Each photo's ink is handed to the next attempt, where
// fullScreenInksAgree() compares the two.
void FullScreenBarCover::shootFullScreenBar(int attempt, std::optional<int> previousInk) {
  const cover::TightState* tight = needs_.packed();
  // A request made while a shot is in flight is dropped, not queued; the running sequence goes on
  // in its place.
  if (needs_.bar.shotInFlight() || !needs_.suspendedForSolidBar() || !needs_.coverShown() || !tight) return;
  // Checked before the flag is raised, so missing capture access does not leave it set and block
  // later shots.
  if (!platform::ScreenCapture::preflightAccess()) return;
  // From here each way out of the callback with a live owner must clear the flag, directly or
  // through nextAfterGap(); otherwise no further photo could start.
  needs_.bar.setShotInFlight(true);
  // Taken before the capture begins, so the change count is the one the photo was requested under,
  // not the one at its arrival.
  const ShotFor shotFor{tight->layout, needs_.panel(), needs_.takedowns(), needs_.barChanges()};
  needs_.nameShot("fullScreenBar");

  const platform::WeakRef<FullScreenBarCover> weak(this);
  needs_.capture.set(
      tight->region, tight->inputs.screen, needs_.windowsToExclude(), false,
      [weak, attempt, previousInk, shotFor](DodiRerCapture::SetResult photo) {
        auto* self = weak.get();
        if (!self) return;
        const Needs& needs = self->needs_;
        FullScreenBarPicture& bar = needs.bar;
        if (!photo) {
          DodiRerDiag::line("FULLSCREEN photo FAILED (attempt " + std::to_string(attempt) + ")");
          // A failed photo has no ink of its own, so the last measured value is carried on for the
          // next comparison.
          if (attempt < kLastAttempt) return self->nextAfterGap(attempt, previousInk, true);
          bar.setShotInFlight(false);
          return;
        }
        if (!shotFor.stillHolds(needs)) {
          bar.setShotInFlight(false);
          return;
        }
        // packed() may return null in general; stillHolds() has just ruled that out.
        const cover::TightState& now = *needs.packed();
        const platform::ImageRef& glyphs = photo->glyphs;
        const int widthPx = glyphs ? glyphs->width() : 0;
        const long long ink = DodiRerGlyphBoxes::solidShotInk(DodiRerCapture::rgba(glyphs), widthPx);
        const std::optional<long long> before = previousInk ? std::optional<long long>(*previousInk) : std::nullopt;

        platform::ImageRef picture;
        if (FullScreenBarMath::fullScreenInksAgree(before, ink)) {
          const auto& layout = now.layout;
          const platform::Rect coverRect =
              platform::Rect::make(layout.coverMinX, now.region.minY(), layout.coverMaxX - layout.coverMinX,
                                   FullScreenBarMath::fullScreenPictureHeightPt(now.barHeightPt));
          picture = FullScreenBarMath::fullScreenImage(glyphs, now.region, now.scale, layout.drawn, coverRect,
                                                       std::nullopt);
        }
        if (DodiRerDiag::isOn()) DodiRerDiag::save(glyphs, picture, "fullscreen");

        if (picture) {
          // Kept even if the bar has gone up meanwhile, so the next pull-down with this layout can
          // show it at once.
          bar.setPicture(FullScreenBarPicture::Picture{picture, now.layout, shotFor.changes});
          bar.setFill(FullScreenBarMath::fillPixelOf(glyphs));
          if (bar.fill()) {
            // Lets a later pull-down with another layout match the desktop picture without waiting
            // for a photo.
            if (const auto key = self->fullScreenFillKey()) bar.rememberFill(*key, bar.fill());
          }
          DodiRerDiag::line("FULLSCREEN photo composed  drawn " + std::to_string(now.layout.drawn.size()));
          if (self->barDown() && !needs.slidingIn()) {
            if (auto* view = needs.view()) view->layer().contents = picture;
            // If the desktop picture is already up as a stopgap, this call returns early and only
            // the contents set above change.
            self->setFullScreenCover(true, false);
          }
          bar.setShotInFlight(false);
          return;
        }

        DodiRerDiag::line("FULLSCREEN photo not used (attempt " + std::to_string(attempt) + ", ink " +
                          std::to_string(ink) + ", before " + inkText(before) + ")");
        const platform::ImageRef bright = needs.brightPicture();
        // A stopgap while photos are still being compared: the desktop picture goes up if its fill
        // matches this shot. Once it is up, coverShown() keeps later attempts from entering here,
        // while the sequence goes on towards a composed picture.
        const bool desktopColour = ink >= 1 && !bar.coverShown() && !needs.slidingIn() && self->barDown() &&
                                   bright && FullScreenBarMath::sameFill(bright, glyphs);
        if (desktopColour) {
          bar.setFill(FullScreenBarMath::fillPixelOf(glyphs));
          const auto key = self->fullScreenFillKey();
          if (key) bar.rememberFill(*key, bar.fill());
          if (auto* view = needs.view()) view->layer().contents = bright;
          self->setFullScreenCover(true, false);
          DodiRerDiag::line("FULLSCREEN desktop picture shown while the shots agree - same fill");
        }
        if (attempt < kLastAttempt) {
          // Attempts carry the ink as an int, so a count of 3000000000 is capped at 2147483647
          // instead of wrapping.
          const int inkNow = static_cast<int>(std::min<long long>(ink, std::numeric_limits<int>::max()));
          return self->nextAfterGap(attempt, inkNow, false);
        }
        // The attempts are used up; with the flag down, the next pull-down can start again from
        // attempt 1.
        bar.setShotInFlight(false);
      });
}

// --- Showing and hiding the picture ---

void FullScreenBarCover::setFullScreenCover(bool visible, bool instant) {
  DodiRerCoverPanel* panel = needs_.panel();
  // A repeated request for the same state does nothing, so a running fade is not restarted. During
  // a slide-in the flag, panel and shield all stay as they are.
  if (!panel || needs_.bar.coverShown() == visible || needs_.slidingIn()) return;
  needs_.bar.setCoverShown(visible);
  // While shown, the panel takes the clicks over its stretch; when hidden it lets them through at
  // once, before the fade-out ends.
  panel->setIgnoresMouseEvents(!visible);

  // The solid bar has no foot to fade into; the desktop pictures get theirs back.
  const auto setFootFade = [](DodiRerCoverView* on, const std::optional<DodiRerGlyphBoxes::FootFade>& fade) {
    // Skips rebuilding the mask when the fade is already the wanted one.
    if (!on || on->footFade == fade) return;
    on->footFade = fade;
    on->updateFootMask();
  };
  setFootFade(needs_.view(), visible ? std::nullopt : needs_.footFade());
  // The shield is given the current fill, so callers store a new fill before calling this method.
  DodiRerCoverPanel* fadingShield = needs_.shieldFollows(visible, needs_.bar.fill());

  const double alpha = visible ? 1 : 0;
  // Cover and shield share one run, so they fade in step.
  std::vector<DodiRerPanelFade::Target> targets{{panel, alpha}};
  if (fadingShield) targets.push_back({fadingShield, alpha});
  DodiRerPanelFade::run(targets, instant ? 0 : (visible ? kShowFade : kHideFade));
}

std::optional<std::string> FullScreenBarCover::fullScreenFillKey() const {
  const cover::TightState* tight = needs_.packed();
  if (!tight) return std::nullopt;
  const auto display = needs_.displayID(tight->inputs.screen);
  if (!display) return std::nullopt;
  const auto front = platform::Workspace::frontmostApplication();
  if (!front || !front->bundleIdentifier) return std::nullopt;
  const auto match = platform::Appearance::bestMatch(platform::Appearance::current(),
                                                     {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua});
  const bool dark = match == platform::AppearanceName::darkAqua;
  // For example "5|com.example.editor|true". A remembered fill is thus reused only for the same
  // display, application and appearance; a missing appearance match counts as light.
  return std::to_string(*display) + "|" + *front->bundleIdentifier + "|" + (dark ? "true" : "false");
}

// Swaps the contents back without a fade and leaves the panel's alpha and mouse handling alone.
void FullScreenBarCover::restoreDesktopPictures() {
  needs_.restoreShield();
  const platform::ImageRef bright = needs_.brightPicture();
  DodiRerCoverView* view = needs_.view();
  // Must read the flag before it is cleared below: the contents need replacing only if the
  // full-screen picture was up.
  if (needs_.bar.coverShown() && bright && view) {
    const platform::ImageRef shownBright = needs_.shownBrightPicture();
    view->layer().contents = shownBright ? shownBright : bright;
  }
  needs_.bar.setCoverShown(false);
}
