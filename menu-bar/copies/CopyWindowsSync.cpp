// Copy sync: the one run that makes the copies of the packed cover match the displays. For each
// other display it decides whether there is a copy, where it lies, what it shows and whether it
// is visible and takes clicks; it removes the copies of displays that are gone.

#include "menu-bar/copies/CopyWindows.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/DodiRerCopyMath.h"
#include "menu-bar/copies/FirstPhotos.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/copies/GlyphRowMemory.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

// Together with the two "3" switches below this is the whole effect of a recent arrival here. With
// neither switch on, the run goes on as usual.
constexpr double kNewScreenQuietSeconds = 3;
constexpr double kNewScreenFreezeSeconds = 30;
// The recheck fires a little past the limit, so the elapsed time is no longer below 30 s and the
// next run does not freeze the copy again.
constexpr double kFreezeRecheckAfter = 0.1;
constexpr double kRelayWidenUpToPt = 6;
// A difference of exactly 12 still counts as the same colour; the copy is kept from 13 up.
constexpr int kKeptColourSlack = 12;

// Edges are compared exactly, with no tolerance. That is enough here, as the answer decides just
// whether the click line is logged again.
bool sameSpans(const std::vector<DodiRerBarMeasure::GlyphSpan>& a, const std::vector<DodiRerBarMeasure::GlyphSpan>& b) {
  return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
    return x.id == y.id && x.minX == y.minX && x.maxX == y.maxX;
  });
}

// The colour two columns into the 5-pixel strip from column 1; none for a picture under 4 wide.
std::optional<std::vector<int>> leftColour(const platform::ImageRef& picture) {
  if (!picture || picture->width() < 4) return std::nullopt;
  const platform::ImageRef strip = picture->cropped(1, 0, 5, picture->height());
  return DodiRerBarMeasure::midLeftRGB(strip);
}

// A missing picture on either side counts as different, which is how a copy without a second
// picture ends up with no stored variants.
bool sameSize(const platform::ImageRef& a, const platform::ImageRef& b) {
  return a && b && a->width() == b->width() && a->height() == b->height();
}

}  // namespace

// The run first settles whether copies may exist at all, then takes the displays one by one, then
// drops what no display claims. Within a display the order is picture, notch cut, menus cut,
// relaying of glyphs, then the window. Each step works on the picture and frame the one before it
// left, so the two must change together.
void CopyWindows::sync() {
  if (DodiRerDiag::testSkips("nomirror")) return hide();
  DisplayChanges& displays = needs_.displays();
  (void)displays.holdsNewScreen(0);
  const platform::Date now = platform::Clock::now();
  std::optional<platform::Date> latestArrival;
  // Displays stamped with the distant past do not count as arrivals. Of the rest the newest wins:
  // with arrivals 10 s and 2 s ago the test below sees 2 s.
  for (const auto& [id, at] : displays.screenFirstSeen()) {
    if (at == platform::kDistantPast) continue;
    latestArrival = latestArrival ? std::max(*latestArrival, at) : at;
  }
  if (latestArrival && now - *latestArrival < kNewScreenQuietSeconds) {
    if (DodiRerDiag::testSkips("freeze3")) return;
    if (DodiRerDiag::testSkips("globalhide3")) return hide();
  }
  // This leaves the copies exactly as they stand, unlike the checks below, which hide them.
  if (needs_.mainScreenGone()) return;
  DodiRerCoverPanel* const panel = needs_.coverPanel();
  const cover::TightState* const tight = needs_.packed();
  const MainPictures pictures = needs_.packedPictures();
  const platform::ImageRef& tightBright = pictures.bright;
  const platform::ImageRef& tightDim = pictures.dim;
  // The dimmed picture may be missing, since the bright one then stands in for it. Without the
  // bright picture, the packed layout or a visible cover there is nothing to copy.
  if (!panel || !panel->isVisible() || !tight || !tightBright) return hide();
  const auto cover = needs_.coverPanelScreen();
  if (!cover) return hide();

  const auto screens = platform::Screens::all();
  std::set<DisplayID> seen;
  // The menus' ends are read once for the whole run, and not at all with a single display, where
  // no copy is placed.
  const std::vector<double> ends =
      screens.size() > 1 ? needs_.menusEndsReading() : std::vector<double>{};
  const platform::Rect mainFrame = panel->frame();
  const auto coverBar = needs_.screenBarHeightPt(*cover);

  for (const auto& screen : screens) {
    // Number and frame must both match before a display is passed over as the cover's own.
    if (screen.number == cover->number && screen.frame == cover->frame) continue;
    const auto id = needs_.displayID(screen);
    if (!id) continue;
    const DisplayID d = *id;
    // The display is noted before the early exits below. A display that is merely held or frozen
    // would otherwise look gone to the last loop and lose its window.
    seen.insert(d);

    // A held display keeps its window and its records and is just made transparent. No new window
    // is made for it until the hold ends.
    if (displays.holdsNewScreen(d)) {
      if (const auto held = windows_.find(d); held != windows_.end() && held->second.panel)
        held->second.panel->setAlphaValue(0);
      continue;
    }
    // The freeze covers a copy that already exists and can be seen; a display without one still
    // gets its copy made at once.
    if (DodiRerDiag::testSkips("freeze30")) {
      const auto& firstSeen = displays.screenFirstSeen();
      const auto first = firstSeen.find(d);
      const auto existing = windows_.find(d);
      if (first != firstSeen.end() && first->second != platform::kDistantPast &&
          now - first->second < kNewScreenFreezeSeconds && existing != windows_.end() && existing->second.panel &&
          existing->second.panel->isVisible() && existing->second.panel->alphaValue() > 0) {
        // One pending recheck serves all frozen displays. For a display that appeared 12 s ago, 18
        // s are left and the recheck comes after 18.1 s.
        if (!settleRecheck_) {
          const double left = kNewScreenFreezeSeconds - (now - first->second);
          DodiRerDiag::line(fmt::format("MIRROR copy on display {} left as it is for {} s - the screen just appeared",
                                        d, DodiRerCopyMath::nearest(left)));
          platform::WeakRef<CopyWindows> weak(this);
          settleRecheck_ = platform::MainQueue::asyncAfter(left + kFreezeRecheckAfter, [weak] {
            auto* self = weak.get();
            if (!self) return;
            // The handle is cleared before the run, so that sync can set the next recheck if
            // another display is still within its 30 s.
            self->settleRecheck_.reset();
            self->sync();
          });
        }
        continue;
      }
    }

    auto found = windows_.find(d);
    // An entry whose panel is gone counts as new as well, and insert_or_assign then replaces it
    // instead of keeping the empty one.
    const bool isNew = found == windows_.end() || !found->second.panel;
    if (isNew) found = windows_.insert_or_assign(d, makeWindow()).first;
    Mirror& mirror = found->second;

    const auto foot = needs_.copyFootFade(screen, *cover);
    // The mask is rebuilt just when the fade changes, so repeated runs cost nothing here.
    if (mirror.view && mirror.view->footFade != foot) {
      mirror.view->footFade = foot;
      mirror.view->updateFootMask();
    }
    if (isNew && !foot) {
      DodiRerDiag::line(fmt::format("MIRROR copy on display {} keeps its foot: a notch or bars of different heights", d));
    }

    const auto copyBar = needs_.barHeightPt(screen.frame.minX(), screen.frame.width());
    const auto offset = DodiRerCopyMath::plannedOffset(cover->frame, screen.frame, coverBar, copyBar);
    const platform::Rect planned = mainFrame.offsetBy(offset.dx, offset.dy);
    // This is the place before any cut or widening. The frame the copy really gets is filed in
    // placed_ further down, and both carry the display's frame they were worked out for.
    planned_[d] = Placement{planned, screen.frame};

    const bool dimmed = needs_.barIsDimmed(screen);
    const platform::ImageRef& mainPicture = dimmed && tightDim ? tightDim : tightBright;
    platform::ImageRef picture;
    platform::ImageRef second;
    platform::Rect frame = planned;
    bool showsMain = false;

    // A photo of this display's own bar is the first choice, but it must belong to the current bar
    // holder and the current layout. Otherwise its glyphs could stand elsewhere than the packed
    // ones.
    const auto holder = needs_.barHolderID();
    const auto own = needs_.photos().pictures().find(d);
    if (own != needs_.photos().pictures().end() && own->second.main == holder && own->second.layout == tight->layout) {
      const cover::OwnMirrorPicture& photo = own->second;
      // The photo's image shows the state it was taken in and other shows the opposite one. After
      // this, picture matches the bar as it is now and second is its counterpart. A photo from the
      // opposite state without an other gives nothing, and the next source is tried.
      if (photo.tookDimmed == dimmed) {
        picture = photo.image;
        second = photo.other;
      } else if (photo.other) {
        picture = photo.other;
        second = photo.image;
      }
      if (picture) {
        // The photo's frame follows the display's top right corner. If the right edge was at 3000
        // and is now at 3200, the frame moves 200 to the right.
        frame = photo.frame.offsetBy(screen.frame.maxX() - photo.screen.maxX(),
                                     screen.frame.maxY() - photo.screen.maxY());
      }
    }
    // Second is dropped first, so that it cannot be paired with a picture from another source.
    if (!picture) {
      second.reset();
      if (const auto early = needs_.firstPhotos().earlyCopy(d, screen, *cover, mainPicture, planned)) {
        picture = early->image;
        frame = early->frame;
      }
    }
    if (!picture) {
      // The main display's picture is the last resort. The flag matters twice below: such a copy
      // may be kept back for its colour, and may be hidden until a first photo exists.
      showsMain = true;
      picture = mainPicture;
      frame = planned;
      const platform::ImageRef& taller = dimmed ? pictures.shownDim : pictures.shownBright;
      // The taller picture can stand in just when it has the same number of columns, since the
      // glyphs must stay at the same x.
      if (taller && copyBar && taller->width() == mainPicture->width()) {
        // The gap is the distance from the display's top down to the copy's top. It is held at
        // zero for a copy that would reach above the display.
        const double topGap = std::max(0.0, screen.frame.maxY() - planned.maxY());
        const int rows = DodiRerCopyMath::rowsToBarBottom(taller->width(), *copyBar, topGap, planned.width());
        // When the plain picture already reaches the bar's bottom it stays. Otherwise the taller
        // one is cut to the rows needed, or used whole if it has no more than that.
        if (mainPicture->height() < rows) {
          picture = taller->height() > rows ? platform::ImageRef(taller->cropped(0, 0, taller->width(), rows)) : taller;
        }
      }
    }

    if (const auto cut = DodiRerBarPicture::cutAtNotch(picture, frame, screen.notchRightEdge)) {
      if (second) {
        // The second picture is cut against the same uncut frame as the first, so this has to come
        // before frame is replaced. If it cannot be cut, it is dropped.
        const auto secondCut = DodiRerBarPicture::cutAtNotch(second, frame, screen.notchRightEdge);
        second = secondCut ? secondCut->image : nullptr;
      }
      picture = cut->image;
      frame = cut->frame;
    }

    const auto shownPlan = shownPlan_.find(d);
    // This guards a visible copy that was last drawn from this same bright picture. If the main
    // picture would now change its left colour by more than the slack, and no look is remembered
    // for that colour, what stands there is kept.
    if (!isNew && showsMain && shownPlan != shownPlan_.end() && shownPlan->second == tightBright &&
        mirror.panel->alphaValue() > 0 &&
        !needs_.suspendedForSolidBar() && !needs_.fullScreenWindowFills(d) && mirror.view) {
      const auto current = leftColour(mirror.view->layer().contents);
      const auto wanted = leftColour(picture);
      if (current && wanted) {
        const auto differs = DodiRerBarMeasure::colourDiff(*current, *wanted);
        if (differs && *differs > kKeptColourSlack && !needs_.colourMemory().lookFound(d, *wanted)) {
          DodiRerDiag::line(fmt::format("MIRROR copy on display {} kept - no picture of that bar under this main yet  "
                                        "copy {}  main picture {}",
                                        d, needs_.colourText(*current), needs_.colourText(*wanted)));
          // Leaving here skips the clearing of glyphSpans_ and the new frame, so clicks still
          // match the picture that stays up.
          continue;
        }
      }
    }

    // A bar with a notch has been cut there already, so the menus' end is applied to the other
    // bars.
    if (!screen.notchRightEdge) {
      if (const auto end = needs_.menusEnds().menusEndOnBar(screen, ends)) {
        bool fitted = false;
        // The copy starts to the right of the menus' end, so the gap between them is filled by
        // widening. With a start at 700 and an end at 680 that is 20 pt, or 40 columns at 2 pixels
        // per point.
        if (frame.minX() > *end) {
          const double by = frame.minX() - *end;
          const double pxPerPt = picture->width() / std::max(1.0, frame.width());
          if (auto wider = DodiRerBarPicture::widenLeft(picture, by, pxPerPt)) {
            if (second) second = DodiRerBarPicture::widenLeft(second, by, pxPerPt);
            picture = std::move(wider);
            // The right edge stays where it was and just the left edge moves to the menus' end.
            frame = platform::Rect::make(*end, frame.minY(), frame.maxX() - *end, frame.height());
            fitted = true;
          }
        }
        // The cut is tried both when the copy was not right of the end and when widening failed.
        // Fitted keeps a freshly widened picture out of it.
        if (!fitted) {
          if (const auto cut = DodiRerBarPicture::cutLeft(picture, frame, *end)) {
            if (second) {
              const auto secondCut = DodiRerBarPicture::cutLeft(second, frame, *end);
              second = secondCut ? secondCut->image : nullptr;
            }
            picture = cut->image;
            frame = cut->frame;
          }
        }
      }
    }

    // Old spans go first. If the relaying below gives nothing, clicks fall back to the glyph
    // places of the main bar instead of using edges from an earlier picture.
    glyphSpans_.erase(d);
    GlyphRowMemory::rememberShownRowIfNone(tight->layout, frame, screen);
    if (auto relaid = needs_.photos().relaidOntoOwnRow(picture, frame, tight->layout.coverMaxX, tight->layout.drawn,
                                                    screen, false, kRelayWidenUpToPt)) {
      // A second picture that cannot be relaid stays as it was. If its size then differs from the
      // first, the pair is dropped by the size check below.
      if (second) {
        if (auto secondRelaid = needs_.photos().relaidOntoOwnRow(second, frame, tight->layout.coverMaxX,
                                                              tight->layout.drawn, screen, true, kRelayWidenUpToPt))
          second = secondRelaid->image;
      }
      picture = relaid->image;
      // The width grows while the origin stays, so the copy gets wider to the right.
      frame.size.width += relaid->widenedPt;
      const auto last = lastLoggedSpans_.find(d);
      if (last == lastLoggedSpans_.end() || !sameSpans(last->second, relaid->glyphs)) {
        lastLoggedSpans_[d] = relaid->glyphs;
        std::string listed;
        for (const auto& span : relaid->glyphs) {
          listed += fmt::format("{}{} {:.1f}..{:.1f}", listed.empty() ? "" : ", ", span.id, span.minX, span.maxX);
        }
        DodiRerDiag::line(fmt::format("MIRROR copy on display {} clicks match glyphs as drawn: {}", d, listed));
      }
      // The spans are moved out last, after the log and lastLoggedSpans_ have read them.
      glyphSpans_[d] = std::move(relaid->glyphs);
    }

    if (sameSize(second, picture)) {
      // The undimmed picture goes first and the dimmed one second. On a dimmed bar picture is the
      // dimmed one, hence the swap.
      variants_[d] = dimmed ? MirrorVariants{second, picture} : MirrorVariants{picture, second};
    } else {
      variants_.erase(d);
    }
    // With y up, taking one point off the height lowers the top edge and leaves the foot in place.
    if (DodiRerDiag::testSkips("copytopgap") && frame.maxY() >= screen.frame.maxY() - 0.5) frame.size.height -= 1;
    mirror.panel->setFrame(frame, false);
    placed_[d] = Placement{frame, screen.frame};
    if (mirror.view) {
      const DodiRerCoverView* const coverView = needs_.coverView();
      mirror.view->setFrame(platform::Rect::make(0, 0, frame.width(), frame.height()));
      // The copy takes the cover layer's scale when there is one, else the display's own.
      mirror.view->layer().contentsScale =
          coverView && coverView->wantsLayer() ? coverView->layer().contentsScale : screen.backingScaleFactor;
      mirror.view->layer().contents = picture;
    }
    needs_.matchColour(*mirror.panel, screen);
    // Filed just when the copy was really redrawn. The colour check above compares against it on
    // the next run.
    shownPlan_[d] = tightBright;

    const bool away = needs_.suspendedForSolidBar() || needs_.fullScreenWindowFills(d);
    const bool held = showsMain && needs_.firstPhotos().holdsForFirstPhoto(d);
    // A copy that is away or held lets clicks through as well as being transparent, so an unseen
    // window does not swallow presses on the bar. Otherwise it follows the cover.
    mirror.panel->setIgnoresMouseEvents(away || held || panel->ignoresMouseEvents());
    mirror.panel->setAlphaValue(away || held ? 0 : 1);
    mirror.panel->orderFrontRegardless();
    // Our windows get their number when first ordered in, so the offset is filed after that.
    offsets_[static_cast<int>(mirror.panel->windowNumber())] = platform::Point{offset.dx, offset.dy};
    needs_.fullScreen().applyMirrorFullScreen(d, screen, away);
  }

  for (auto it = windows_.begin(); it != windows_.end();) {
    if (seen.contains(it->first)) {
      ++it;
      continue;
    }
    // The key is copied because erasing the entry makes the iterator's key unusable, and the
    // records below still need it.
    const DisplayID gone = it->first;
    if (it->second.panel) {
      it->second.panel->orderOut();
      // Let go on a later turn: a sync reached from the copy's own click must not free it.
      platform::MainQueue::async([gone = std::shared_ptr<DodiRerCoverPanel>(std::move(it->second.panel))] {});
    }
    it = windows_.erase(it);
    glyphSpans_.erase(gone);
    shownPlan_.erase(gone);
    variants_.erase(gone);
    placed_.erase(gone);
    planned_.erase(gone);
    needs_.fullScreen().stopMirrorReveal(gone);
  }
}
