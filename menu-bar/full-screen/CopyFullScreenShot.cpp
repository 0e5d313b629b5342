// Photographing a copy display's pulled-down full-screen bar: two photos in a row whose inks
// agree, the packed layout fitted to the icons found, and the picture composed from that
// photo alone. Each result is checked against what still holds once the photo is back.

#include "menu-bar/full-screen/CopyFullScreen.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/DodiRerAwayLogic.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/capture/DodiRerCaptureLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/TightState.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"

#include <algorithm>

namespace {

// Checked only in the retry step below: a photo that fails or can't be used on attempt 8 ends the
// sequence, while attempt 7 still schedules one more.
constexpr int kLastAttempt = 8;
constexpr double kShotGap = 0.25;
constexpr double kAsSeenDelay = 0.4;
constexpr int kInkDelta = 16;
constexpr double kMaxShiftPt = 8;

// The top of the first screen, where global y-down coordinates begin.
double globalTop(const platform::Screen& fallback) {
  // Screen frames here count y upwards while the photo rectangles count it downwards from this
  // top. With a first screen ending at 900 and a display ending at 1100, the photo of that display
  // starts at 900 - 1100 = -200. With no screens listed, the fallback's own top edge is used.
  const auto screens = platform::Screens::all();
  return screens.empty() ? fallback.frame.maxY() : screens.front().frame.maxY();
}

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

void CopyFullScreen::shootMirrorFullScreenBar(DisplayID id, int attempt, std::optional<long long> previousInk) {
  // One sequence per display at a time. The checks that follow return before the mark is set, so
  // giving up there leaves nothing to undo.
  if (mirrorShotsInFlight_.contains(id)) return;
  const cover::TightState* tight = needs_.packed();
  if (!tight) return;
  const auto coverDisplay = needs_.shownCoverScreen();
  const auto copyDisplay = needs_.screenWithID(id);
  if (!coverDisplay || !copyDisplay) return;
  // The preflight only: never a permission prompt from here.
  if (!platform::ScreenCapture::preflightAccess()) return;

  // From here on each way out has to erase this mark while the object lives; otherwise the test at
  // the top would refuse this display from then on.
  mirrorShotsInFlight_.insert(id);
  // Copied by value, because the photo comes back later and the packed request may have been
  // replaced by then. The copy is what the callback compares against.
  const DodiRerTightCoverPlan::Layout shotLayout = tight->layout;
  const int shotChanges = needs_.barChanges();
  // The bars are lined up by their right edges. If the cover's display ends at 1440 and the copy's
  // at 3360, dx is 1920, and a region starting at 1000 is photographed at 2920, in both cases 440
  // short of the right edge.
  const double dx = copyDisplay->frame.maxX() - coverDisplay->frame.maxX();
  // The copy's display can have a bar of another height than the main one, so its own is asked for
  // first and the packed request's height only stands in.
  const double barH =
      needs_.barHeightPt(copyDisplay->frame.minX(), copyDisplay->frame.width()).value_or(tight->barHeightPt);
  const double top = globalTop(*coverDisplay);
  const platform::Rect rect = platform::Rect::make(tight->region.minX() + dx, top - copyDisplay->frame.maxY(),
                                                   tight->region.width(), tight->region.height());
  std::vector<std::uint32_t> excluding = needs_.windowsToExclude();
  // The copy panels lie over the very bar being photographed, so they are left out too; otherwise
  // an earlier picture could end up in the new photo.
  for (const auto& [display, mirror] : needs_.copies) {
    if (mirror.panel) excluding.push_back(mirror.panel->windowNumber());
  }
  needs_.nameShot("fullScreenBarOther");

  const platform::WeakRef<CopyFullScreen> weak(this);
  // The next attempt after the gap, only while the bar stays down; the mark is dropped either way.
  const auto retry = [weak, id, attempt](std::optional<long long> ink) {
    auto* self = weak.get();
    if (!self) return;
    if (attempt >= kLastAttempt) {
      self->mirrorShotsInFlight_.erase(id);
      return;
    }
    // The mark stays set during the gap, so another caller can't start a second sequence in
    // between. It is erased just before the next attempt, which would otherwise return at its
    // first line.
    platform::MainQueue::asyncAfter(kShotGap, [weak, id, attempt, ink] {
      auto* self = weak.get();
      if (!self) return;
      self->mirrorShotsInFlight_.erase(id);
      if (self->mirrorBarRevealed(id)) self->shootMirrorFullScreenBar(id, attempt + 1, ink);
    });
  };

  const platform::Screen copy = *copyDisplay;
  needs_.capture.set(rect, copy, excluding, false, [weak, id, attempt, previousInk, shotLayout, shotChanges, dx, barH,
                                                    rect, copy, retry](DodiRerCapture::SetResult photo) {
    auto* self = weak.get();
    if (!self) return;
    if (!photo) {
      DodiRerDiag::line("FULLSCREEN photo FAILED for display " + std::to_string(id) + ": " + photo.error().printed());
      // The earlier ink is handed on unchanged, so a failed photo doesn't break the pair: the next
      // good one is still compared with the last good one.
      return retry(previousInk);
    }
    // Dropped without a word when the layout changed or the bar went up meanwhile.
    const cover::TightState* now = self->needs_.packed();
    if (!now || !(now->layout == shotLayout) || !self->mirrorBarRevealed(id)) {
      self->mirrorShotsInFlight_.erase(id);
      return;
    }
    const platform::ImageRef& glyphs = photo->glyphs;
    const double scale = photo->scale;
    const std::vector<std::uint8_t> pixels = DodiRerCapture::rgba(glyphs);
    const int widthPx = glyphs ? glyphs->width() : 0;
    const int heightPx = glyphs ? glyphs->height() : 0;
    // The buffer must hold exactly four bytes per pixel, so 600 x 74 needs 177600. A missing image
    // has width and height 0 and counts as unreadable, with ink 0.
    const bool readable = widthPx > 0 && heightPx > 0 &&
                          pixels.size() == static_cast<std::size_t>(widthPx) * static_cast<std::size_t>(heightPx) * 4;
    const long long ink = readable ? DodiRerGlyphBoxes::solidShotInk(pixels, widthPx) : 0;
    const bool stable = readable && DodiRerAwayLogic::inksStable(previousInk, ink);

    const auto tall =
        DodiRerTightPlan::barTall(DodiRerAwayLogic::movedRight(shotLayout.drawn, dx), rect.minY(), std::min(rect.height(), barH));
    const double drawnHeight = DodiRerAwayLogic::drawnHeightPt(barH);
    const double coverX = shotLayout.coverMinX + dx;
    const double coverW = shotLayout.coverMaxX - shotLayout.coverMinX;

    platform::ImageRef picture;
    std::optional<DodiRerTightPlan::Realigned> fit;
    if (stable) {
      // Only the bar's own rows are searched for icons: 33 pt at scale 2 gives 66 rows, never more
      // than the photo has. If no whole number comes out, the full height is used.
      const int rows = std::clamp(DodiRerAwayLogic::wholePixels(barH * scale).value_or(heightPx), 0, heightPx);
      const auto columns = DodiRerGlyphBoxes::solidInkColumns(pixels, widthPx, rows, kInkDelta);
      // Without a fit the picture stays empty, and the photo goes the same way as one whose ink
      // was not stable: logged and tried again.
      fit = DodiRerTightPlan::realigned(tall, columns, rect.minX(), scale, kMaxShiftPt, std::nullopt);
      if (!fit) {
        DodiRerDiag::line("FULLSCREEN photo for display " + std::to_string(id) +
                          " does not match the main bar's layout - no glyph is cut from the old spot");
      } else {
        if (!fit->moved.empty() || !fit->resized.empty()) {
          DodiRerDiag::line("FULLSCREEN photo for display " + std::to_string(id) + " matched to this bar: moved " +
                            PrintedPayload::names(fit->moved) + " resized " + PrintedPayload::names(fit->resized));
        }
        picture = self->needs_.fullScreenImage(glyphs, rect, scale, fit->placements,
                                               platform::Rect::make(coverX, rect.minY(), coverW, drawnHeight), barH);
      }
    }
    if (DodiRerDiag::isOn()) DodiRerDiag::save(glyphs, picture, "fullscreen");

    if (!picture) {
      DodiRerDiag::line("FULLSCREEN photo for display " + std::to_string(id) + " not used (attempt " +
                        std::to_string(attempt) + ", ink " + std::to_string(ink) + ", before " +
                        (previousInk ? std::to_string(*previousInk) : "-") + ")  solid " +
                        flag(readable && DodiRerGlyphBoxes::barShotIsSolid(pixels)) + "  region " +
                        DodiRerCaptureLogic::rectText(rect) + "  shot " + std::to_string(widthPx) + "x" +
                        std::to_string(heightPx));
      // This photo's ink becomes the one the next is compared with, so agreement is sought between
      // neighbouring photos and not with the first.
      return retry(ink);
    }

    // Back in upward y for the panel: a display top of 1100 and a 33 pt bar give a frame from 1067
    // to 1100.
    platform::Rect frame = platform::Rect::make(coverX, copy.frame.maxY() - barH, coverW, barH);
    // Out to where the front application's menus end, where no camera housing stands between.
    std::optional<std::vector<double>> ends;
    if (copy.safeAreaTopInset <= 0) ends = self->needs_.menusEnds();
    if (ends) {
      // The list covers several bars, so the first end strictly inside this display's width is
      // taken.
      const auto end = std::find_if(ends->begin(), ends->end(), [&copy](double e) {
        return e > copy.frame.minX() && e < copy.frame.maxX();
      });
      if (end != ends->end() && frame.minX() > *end && frame.width() > 0) {
        // The density is taken from the picture itself. A frame of 440 pt from 2920 with 880
        // pixels gives 2 per point; menus ending at 2600 then widen it by 320 pt to 760, with the
        // right edge staying at 3360. If widening yields nothing, picture and frame both stay as
        // they were.
        const double pxPerPt = picture->width() / frame.width();
        if (auto wider = DodiRerBarPicture::widenLeft(picture, frame.minX() - *end, pxPerPt)) {
          picture = std::move(wider);
          frame = platform::Rect::make(*end, frame.minY(), frame.maxX() - *end, frame.height());
        }
      }
    }

    auto drawn = fit ? fit->placements : tall;
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const auto& a, const auto& b) { return a.dest.minX() < b.dest.minX(); });
    // Stored before it is shown, since showMirrorFullScreen gets only the display. The layout kept
    // is the main bar's unshifted one, and the change count is that of the request, so a change
    // during the photo leaves the picture marked as out of date.
    self->mirrorFullScreenPictures_[id] = Picture{picture, frame, shotLayout, drawn, shotChanges};
    DodiRerDiag::line("FULLSCREEN photo composed for display " + std::to_string(id) + "  drawn " +
                      std::to_string(shotLayout.drawn.size()));
    self->showMirrorFullScreen(id);
    const bool matched = fit && (!fit->moved.empty() || !fit->resized.empty());
    if (DodiRerDiag::isOn() && self->matchedAsSeenLeft_ >= 1 && matched) {
      --self->matchedAsSeenLeft_;
      self->recordMirrorFullScreenAsSeen(id);
    }
    // Erased last, so a photo requested while the picture is being put up is still refused.
    self->mirrorShotsInFlight_.erase(id);
  });
}

void CopyFullScreen::recordMirrorFullScreenAsSeen(DisplayID id) {
  const platform::WeakRef<CopyFullScreen> weak(this);
  platform::MainQueue::asyncAfter(kAsSeenDelay, [weak, id] {
    auto* self = weak.get();
    if (!self) return;
    const auto mirror = self->needs_.copies.find(id);
    const auto picture = self->mirrorFullScreenPictures_.find(id);
    const auto screen = self->needs_.screenWithID(id);
    // The copy, its picture and its screen are all looked up afresh, because each may have gone
    // during the delay.
    if (mirror == self->needs_.copies.end() || !mirror->second.panel || !mirror->second.view ||
        picture == self->mirrorFullScreenPictures_.end() || !screen) {
      DodiRerDiag::line("FULLSCREEN as-seen photo of display " + std::to_string(id) +
                        " skipped - its copy, picture or screen is gone");
      return;
    }
    DodiRerDiag::line("FULLSCREEN 0.4 s later on display " + std::to_string(id) + " (shown " +
                      flag(self->mirrorFullScreenShown_.contains(id)) + ", bar down " +
                      flag(self->mirrorBarRevealed(id)) + "): " +
                      self->needs_.scaleNote(*mirror->second.panel, *mirror->second.view, picture->second.image));
    const platform::Rect& frame = picture->second.frame;
    const platform::Rect rect =
        platform::Rect::make(frame.minX(), globalTop(*screen) - frame.maxY(), frame.width(), frame.height());
    // Unlike the bar photo, this one leaves no window out and asks for the as-seen image, so the
    // copy panel itself can appear in it.
    self->needs_.capture.set(rect, *screen, {}, true, [weak, id](DodiRerCapture::SetResult shot) {
      if (!weak.get()) return;
      if (!shot) {
        DodiRerDiag::line("FULLSCREEN as-seen photo of display " + std::to_string(id) + " FAILED");
        return;
      }
      if (shot->asSeen && DodiRerDiag::isOn()) {
        DodiRerDiag::save(shot->asSeen, nullptr, "fullscreen-" + std::to_string(id) + "-asseen");
      }
    });
  });
}
