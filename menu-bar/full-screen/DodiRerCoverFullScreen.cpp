// The cover while a full-screen application's bar is pulled down: the packed icons drawn on a
// photograph of the solid bar's own colour, so that the hidden icons stay hidden, faded in
// while the bar is down and out when it goes up.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerPanelFade.h"
#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/SlideWatch.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/DodiRerTightCompose.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Appearance.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kLastAttempt = 8;
constexpr double kShotGap = 0.25;
// Used twice: both inks of a pair must reach it, and so must the photo a picture is composed from.
constexpr long long kLeastInk = 40;
constexpr int kSameFillSlack = 3;
constexpr double kShowFade = 0.15;
constexpr double kHideFade = 0.1;

// The pixel one in from the top left corner stands for the bar's colour. A picture without such a
// pixel gives null, which callers treat as an unknown fill.
platform::ImageRef fillPixelOf(const platform::ImageRef& picture) {
  if (!picture || !picture->contains(1, 1)) return nullptr;
  platform::ImageRef cut = picture->cropped(1, 1, 1, 1);
  return cut && !cut->isEmpty() ? cut : nullptr;
}

// Each channel is compared by itself and alpha is ignored: 100 and 103 count as close, 100 and 104
// do not.
bool channelsClose(const platform::Pixel& a, const platform::Pixel& b) {
  return std::abs(a.r - b.r) <= kSameFillSlack && std::abs(a.g - b.g) <= kSameFillSlack &&
         std::abs(a.b - b.b) <= kSameFillSlack;
}

// A whole pixel count from points, or none when it would not be a sane integer.
std::optional<int> pixelsOf(double value) {
  const double rounded = std::round(value);
  // The range is tested before the cast, since converting a NaN or an oversized double to int is
  // undefined. The limit also keeps the sum of two such counts well inside an int.
  if (!std::isfinite(rounded) || std::abs(rounded) > 1e7) return std::nullopt;
  return static_cast<int>(rounded);
}

std::string inkText(std::optional<long long> ink) { return ink ? std::to_string(*ink) : "-"; }

// What the photograph was taken for, to drop it when the cover moved on meanwhile.
struct ShotFor {
  DodiRerTightCoverPlan::Layout layout;
  // Kept only to compare addresses with the current panel; it is not dereferenced, so it may
  // outlive the panel it points to.
  const DodiRerCoverPanel* panel = nullptr;
  int takedowns = 0;
  // Not part of stillHolds: a picture shot under an older count is still used, but stored with
  // that count, so the next pull-down shows it and takes a fresh one.
  int changes = 0;

  [[nodiscard]] bool stillHolds(const DodiRerCoverController& cover) const {
    return cover.solidBarPause().suspendedForSolidBar() && cover.tight && cover.shownRegion &&
           cover.tight->layout == layout && cover.panel.get() == panel && cover.takedowns == takedowns;
  }
};

}  // namespace

// --- Pure decisions ---

bool DodiRerCoverController::fullScreenInksAgree(std::optional<long long> previousInk, long long ink) {
  // The first photo has nothing before it and can't agree, so a picture needs at least two photos.
  if (!previousInk || *previousInk < kLeastInk || ink < kLeastInk) return false;
  const long long larger = std::max(*previousInk, ink);
  const long long apart = *previousInk > ink ? *previousInk - ink : ink - *previousInk;
  // Written as a division so that huge counts cannot overflow the product.
  return apart == 0 || larger / apart >= 100;
}

// Two bar heights, matched within half a point, get a lower picture: 33.4 gives 25 and 39 gives
// 29, while 24 stays 24.
double DodiRerCoverController::fullScreenPictureHeightPt(double barHeightPt) {
  if (std::abs(barHeightPt - 33) <= 0.5) return 25;
  if (std::abs(barHeightPt - 39) <= 0.5) return 29;
  return barHeightPt;
}

// --- The reveal watcher's callback ---

void DodiRerCoverController::fullScreenRevealChanged(bool revealed) {
  if (!solidBarPause_->suspendedForSolidBar() || slides_->slidingIn()) return;
  DodiRerDiag::line(revealed ? "FULLSCREEN bar pulled down" : "FULLSCREEN bar gone up");
  // Going up only fades the cover out. The stored picture is kept, and a running photo sequence
  // finds the bar up by itself.
  if (!revealed) return setFullScreenCover(false, false);

  const platform::WeakRef<DodiRerCoverController> weak(this);
  // Deferred to a later turn of the main queue, so that the picture is put up first and the photo
  // is taken beneath it.
  const auto shootLater = [weak] {
    platform::MainQueue::async([weak] {
      if (auto* self = weak.get()) self->shootFullScreenBar(1, std::nullopt);
    });
  };

  const auto& picture = fullScreenBar_->picture();
  // Three ways, cheapest first: the stored picture if its layout still matches, then the desktop
  // picture if its colour is known to fit this bar, and last a new photo sequence with nothing
  // shown until it delivers.
  if (picture && tight && picture->layout == tight->layout) {
    if (view) view->layer().contents = picture->image;
    setFullScreenCover(true, false);
    if (picture->changes != barChanges) {
      DodiRerDiag::line("FULLSCREEN picture shown while a fresh one is taken - the bar changed since it was shot");
      shootLater();
    }
    return;
  }

  const auto* reveal = fullScreenBar_->reveal();
  const bool sawHidden = reveal && reveal->state().sawHidden;
  const auto key = fullScreenFillKey();
  const auto known = key ? fullScreenBar_->knownFill(*key) : platform::ImageRef{};
  const bool fillKnown = known != nullptr;
  // The desktop picture can stand in only if the watcher saw the bar hidden, the fill remembered
  // for this display, application and appearance exists, and the desktop picture has nearly that
  // colour.
  if (sawHidden && fillKnown && tightBright && sameFillAsPixel(tightBright, known)) {
    // Set before the cover is shown, because setFullScreenCover passes the current fill on to the
    // shield.
    fullScreenBar_->setFill(known);
    if (view) view->layer().contents = tightBright;
    setFullScreenCover(true, true);
    if (tightBrightChanges == barChanges) {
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
                    std::to_string(fullScreenBar_->knownFillCount()));
  shootFullScreenBar(1, std::nullopt);
}

// --- The photo sequence ---

void DodiRerCoverController::shootFullScreenBar(int attempt, std::optional<int> previousInk) {
  // The packed request and the shown region must both exist, since the photo's rectangle and the
  // later comparison rest on them. These tests come before the flag is set, so returning here
  // leaves it alone.
  if (fullScreenBar_->shotInFlight() || !solidBarPause_->suspendedForSolidBar() || !shownRegion || !tight) return;
  if (!platform::ScreenCapture::preflightAccess()) return;
  fullScreenBar_->setShotInFlight(true);
  // Taken before the request goes out, so anything that changes while the photo is under way shows
  // up as a difference.
  const ShotFor shotFor{tight->layout, panel.get(), takedowns, barChanges};
  diagReason = "fullScreenBar";

  const platform::WeakRef<DodiRerCoverController> weak(this);
  // Without a watcher the bar counts as up, which ends the sequence.
  const auto barDown = [](const DodiRerCoverController& self) {
    const auto* reveal = self.fullScreenBar().reveal();
    return reveal && reveal->state().revealed;
  };
  // After the gap, the next attempt only while the bar is still down; the flag is cleared in
  // every case, before the next attempt starts.
  const auto nextAfterGap = [weak, attempt, barDown](std::optional<int> ink, bool mustStayPaused) {
    platform::MainQueue::asyncAfter(kShotGap, [weak, attempt, barDown, ink, mustStayPaused] {
      auto* self = weak.get();
      if (!self) return;
      // Cleared before the next attempt, which returns at once while the flag is set. If the bar
      // has gone up no attempt follows, and the next pull-down can start anew.
      self->fullScreenBar_->setShotInFlight(false);
      if (mustStayPaused && !self->solidBarPause_->suspendedForSolidBar()) return;
      if (barDown(*self)) self->shootFullScreenBar(attempt + 1, ink);
    });
  };

  capture.set(tight->region, tight->inputs.screen, captureExcludingCoverPanels(), false,
              [weak, attempt, previousInk, shotFor, barDown, nextAfterGap](DodiRerCapture::SetResult photo) {
                auto* self = weak.get();
                if (!self) return;
                if (!photo) {
                  DodiRerDiag::line("FULLSCREEN photo FAILED (attempt " + std::to_string(attempt) + ")");
                  // A failed photo passes the earlier ink on, so the next good one can still form
                  // a pair with the last good one.
                  if (attempt < kLastAttempt) return nextAfterGap(previousInk, true);
                  self->fullScreenBar_->setShotInFlight(false);
                  return;
                }
                // No retry here: the layout, panel or pause the photo was taken for is gone, and
                // further attempts would serve a cover that no longer exists.
                if (!shotFor.stillHolds(*self)) {
                  self->fullScreenBar_->setShotInFlight(false);
                  return;
                }
                const TightState& now = *self->tight;
                const platform::ImageRef& glyphs = photo->glyphs;
                const int widthPx = glyphs ? glyphs->width() : 0;
                const long long ink = DodiRerGlyphBoxes::solidShotInk(DodiRerCapture::rgba(glyphs), widthPx);
                const std::optional<long long> before =
                    previousInk ? std::optional<long long>(*previousInk) : std::nullopt;

                platform::ImageRef picture;
                // On attempt 1 there is no earlier ink, so the picture stays empty and the code
                // goes on to the unused branch below, which schedules the second photo.
                if (fullScreenInksAgree(before, ink)) {
                  const auto& layout = now.layout;
                  const platform::Rect coverRect =
                      platform::Rect::make(layout.coverMinX, now.region.minY(), layout.coverMaxX - layout.coverMinX,
                                           fullScreenPictureHeightPt(now.barHeightPt));
                  picture = fullScreenImage(glyphs, now.region, now.scale, layout.drawn, coverRect, std::nullopt);
                }
                if (DodiRerDiag::isOn()) DodiRerDiag::save(glyphs, picture, "fullscreen");

                if (picture) {
                  auto& bar = *self->fullScreenBar_;
                  // Stored even if the bar went up meanwhile, so the next pull-down with the same
                  // layout can show it without waiting.
                  bar.setPicture(FullScreenPicture{picture, now.layout, shotFor.changes});
                  bar.setFill(fillPixelOf(glyphs));
                  if (bar.fill()) {
                    // Remembering the colour under this key is what lets a later pull-down over
                    // the same application use the desktop picture without a photo.
                    if (const auto key = self->fullScreenFillKey()) bar.rememberFill(*key, bar.fill());
                  }
                  DodiRerDiag::line("FULLSCREEN photo composed  drawn " + std::to_string(now.layout.drawn.size()));
                  if (barDown(*self) && !self->slides_->slidingIn()) {
                    // If the desktop picture is already up, setFullScreenCover returns early
                    // because the cover is shown, and this assignment alone swaps in the new
                    // picture.
                    if (self->view) self->view->layer().contents = picture;
                    self->setFullScreenCover(true, false);
                  }
                  self->fullScreenBar_->setShotInFlight(false);
                  return;
                }

                DodiRerDiag::line("FULLSCREEN photo not used (attempt " + std::to_string(attempt) + ", ink " +
                                  std::to_string(ink) + ", before " + inkText(before) + ")");
                // While the inks don't agree yet, the desktop picture may bridge the wait if its
                // colour matches this photo. Once it is up, coverShown keeps this from running
                // again, and the attempts continue beneath it.
                const bool desktopColour = ink >= 1 && !self->fullScreenBar_->coverShown() &&
                                           !self->slides_->slidingIn() && barDown(*self) && self->tightBright &&
                                           sameFill(self->tightBright, glyphs);
                if (desktopColour) {
                  self->fullScreenBar_->setFill(fillPixelOf(glyphs));
                  const auto key = self->fullScreenFillKey();
                  if (key) self->fullScreenBar_->rememberFill(*key, self->fullScreenBar_->fill());
                  if (self->view) self->view->layer().contents = self->tightBright;
                  self->setFullScreenCover(true, false);
                  DodiRerDiag::line("FULLSCREEN desktop picture shown while the shots agree - same fill");
                }
                if (attempt < kLastAttempt) {
                  // The ink is passed on as an int, so a larger count is capped at the int maximum
                  // instead of wrapping to a wrong or negative value.
                  return nextAfterGap(static_cast<int>(std::min<long long>(ink, std::numeric_limits<int>::max())),
                                      false);
                }
                self->fullScreenBar_->setShotInFlight(false);
              });
}

// --- Showing and hiding the picture ---

void DodiRerCoverController::setFullScreenCover(bool visible, bool instant) {
  // Calling it again with the same state does nothing, so a running fade isn't restarted. While
  // the bar is sliding in, requests are dropped and not queued.
  if (!panel || fullScreenBar_->coverShown() == visible || slides_->slidingIn()) return;
  fullScreenBar_->setCoverShown(visible);
  // The panel takes clicks only while it shows the picture; hidden, it lets them through to what
  // lies below.
  panel->setIgnoresMouseEvents(!visible);

  // The solid bar has no foot to fade into; the desktop pictures get theirs back.
  const auto setFootFade = [](DodiRerCoverView* on, const std::optional<DodiRerGlyphBoxes::FootFade>& fade) {
    if (!on || on->footFade == fade) return;
    on->footFade = fade;
    on->updateFootMask();
  };
  setFootFade(view, visible ? std::nullopt : tightFootFade);
  // Returns the shield's panel if it has to fade along, else null. Both then run in one fade with
  // the same length, so that they appear and go together.
  DodiRerCoverPanel* fadingShield = shield_->followFullScreenCover(visible, fullScreenBar_->fill());

  const double alpha = visible ? 1 : 0;
  std::vector<DodiRerPanelFade::Target> targets{{panel.get(), alpha}};
  if (fadingShield) targets.push_back({fadingShield, alpha});
  DodiRerPanelFade::run(targets, instant ? 0 : (visible ? kShowFade : kHideFade));
}

// The key has the form display|bundle identifier|dark, for example 5|some.app|true. If any of the
// first two is missing there is no key, and a fill is neither looked up nor remembered.
std::optional<std::string> DodiRerCoverController::fullScreenFillKey() const {
  if (!tight) return std::nullopt;
  const auto display = displayID(tight->inputs.screen);
  if (!display) return std::nullopt;
  const auto front = platform::Workspace::frontmostApplication();
  if (!front || !front->bundleIdentifier) return std::nullopt;
  const auto match = platform::Appearance::bestMatch(platform::Appearance::current(),
                                                     {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua});
  // Anything that doesn't match the dark appearance, including no match at all, counts as light.
  const bool dark = match == platform::AppearanceName::darkAqua;
  return std::to_string(*display) + "|" + *front->bundleIdentifier + "|" + (dark ? "true" : "false");
}

void DodiRerCoverController::restoreDesktopPictures() {
  shield_->restoreDesktopContents();
  // Read before the flag is cleared below, since the view holds a full-screen picture only while
  // the cover is shown. The flag is then reset directly, without the fade that setFullScreenCover
  // would start.
  if (fullScreenBar_->coverShown() && tightBright && view) {
    view->layer().contents = tightShownBright ? tightShownBright : tightBright;
  }
  fullScreenBar_->setCoverShown(false);
}

// --- Composing and comparing ---

platform::ImageRef DodiRerCoverController::fullScreenImage(const platform::ImageRef& glyphs,
                                                           const platform::Rect& regionPt, double scale,
                                                           const std::vector<DodiRerTightPlan::Placement>& placements,
                                                           const platform::Rect& coverRect,
                                                           std::optional<double> barHeightPt) {
  if (!glyphs || glyphs->isEmpty() || !glyphs->contains(1, 1)) return nullptr;
  const int widthPx = glyphs->width();
  int rows = glyphs->height();
  if (barHeightPt) {
    // Only the bar's rows are judged for colour and ink: 33 pt at scale 2 is 66 rows. Without a
    // height, or when the cut comes out empty, the whole photograph is judged.
    if (const auto barRows = pixelsOf(*barHeightPt * scale)) rows = std::clamp(*barRows, 0, rows);
  }
  platform::ImageRef top = rows > 0 ? glyphs->cropped(0, 0, widthPx, rows) : nullptr;
  if (!top || top->isEmpty()) top = glyphs;
  const auto pixels = DodiRerCapture::rgba(top);
  // Two refusals before any drawing: a background that isn't one solid colour can't be replaced by
  // a flat fill, and too little ink would give a strip with hardly any icons on it.
  if (!DodiRerGlyphBoxes::barShotIsSolid(pixels)) return nullptr;
  if (DodiRerGlyphBoxes::solidShotInk(pixels, widthPx) < kLeastInk) return nullptr;

  // The solid bar's one colour, flat over the whole photograph.
  auto background = platform::Image::make(widthPx, glyphs->height(), glyphs->scale(), glyphs->colorSpace());
  background->fill(glyphs->pixel(1, 1));

  const auto composed = DodiRerTightCompose::image(background, glyphs, regionPt, scale, placements);
  // Each placement must have been drawn. A picture missing one icon is worse than none, because
  // the callers can take another photo.
  if (!composed || !composed->image || composed->drawn.size() != placements.size()) return nullptr;

  // Points relative to the photographed region become pixels: a cover starting 100 pt into the
  // region at scale 2 is cut from column 200.
  const auto x = pixelsOf((coverRect.minX() - regionPt.minX()) * scale);
  const auto y = pixelsOf((coverRect.minY() - regionPt.minY()) * scale);
  const auto width = pixelsOf(coverRect.width() * scale);
  const auto height = pixelsOf(coverRect.height() * scale);
  if (!x || !y || !width || !height) return nullptr;
  const platform::Image& whole = *composed->image;
  // A rectangle reaching even one pixel outside the composed image is refused and not clamped, so
  // a returned picture always has the full size asked for.
  const bool fits = *width > 0 && *height > 0 && *x >= 0 && *y >= 0 && *x + *width <= whole.width() &&
                    *y + *height <= whole.height();
  if (!fits) return nullptr;
  platform::ImageRef cut = whole.cropped(*x, *y, *width, *height);
  return cut && !cut->isEmpty() ? cut : nullptr;
}

bool DodiRerCoverController::sameFill(const platform::ImageRef& a, const platform::ImageRef& b) {
  const auto first = fillPixelOf(a);
  const auto second = fillPixelOf(b);
  if (!first || !second) return false;
  return channelsClose(first->pixel(0, 0), second->pixel(0, 0));
}

// The second image is already a one-pixel cut, so it is read at 0, 0. Passing it through
// fillPixelOf would find no pixel at 1, 1 and never match.
bool DodiRerCoverController::sameFillAsPixel(const platform::ImageRef& image, const platform::ImageRef& fillPixel) {
  const auto first = fillPixelOf(image);
  if (!first || !fillPixel || fillPixel->isEmpty()) return false;
  return channelsClose(first->pixel(0, 0), fillPixel->pixel(0, 0));
}
