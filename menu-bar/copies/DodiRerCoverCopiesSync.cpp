// Copy sync: the one run that makes the copies of the packed cover match the displays. For each
// other display it decides whether there is a copy, where it lies, what it shows and whether it
// is visible and takes clicks; it removes the copies of displays that are gone.

#include "menu-bar/cover/DodiRerCoverController.h"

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
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

// This window matters only under the test switches freeze3 and globalhide3; without either, the
// sync goes straight on.
constexpr double kNewScreenQuietSeconds = 3;
constexpr double kNewScreenFreezeSeconds = 30;
// Added to the time left so that the recheck comes after the freeze has ended and does not find
// the copy still frozen.
constexpr double kFreezeRecheckAfter = 0.1;
constexpr double kRelayWidenUpToPt = 6;
// Only a colour difference above this can keep an old copy in place; 12 itself still lets the new
// picture in.
constexpr int kKeptColourSlack = 12;

// Edges are compared exactly, so the smallest shift counts as a change. The result only decides
// whether a log line is written.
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

// A missing picture on either side gives false, which is how a copy without a second brightness
// loses its pair.
bool sameSize(const platform::ImageRef& a, const platform::ImageRef& b) {
  return a && b && a->width() == b->width() && a->height() == b->height();
}

}  // namespace

// Works in three stages: general conditions that end the run early, then one pass per display that
// picks a picture, fits it to the bar and puts it on the panel, then the removal of copies whose
// display was not met in the pass. The picture is the bar's own photo if there is a fitting one,
// else an early first photo, else the cover's own picture.
void DodiRerCoverController::syncMirrors() {
  if (DodiRerDiag::testSkips("nomirror")) return hideMirrors();
  (void)displays_->holdsNewScreen(0);
  const platform::Date now = platform::Clock::now();
  std::optional<platform::Date> latestArrival;
  for (const auto& [id, at] : displays_->screenFirstSeen()) {
    // The distant past marks a display that has no arrival time, so it does not open the quiet
    // window.
    if (at == platform::kDistantPast) continue;
    latestArrival = latestArrival ? std::max(*latestArrival, at) : at;
  }
  if (latestArrival && now - *latestArrival < kNewScreenQuietSeconds) {
    if (DodiRerDiag::testSkips("freeze3")) return;
    if (DodiRerDiag::testSkips("globalhide3")) return hideMirrors();
  }
  // Leaves the copies exactly as they are, unlike the conditions below, which hide them.
  if (mainScreenGone()) return;
  // The loop dereferences the packed state and uses the bright picture without asking again, so
  // both must be there from here on.
  if (!panel || !panel->isVisible() || !packed_->state() || !pictures_->bright()) return hideMirrors();
  const auto cover = coverPanelScreen();
  if (!cover) return hideMirrors();

  const auto screens = platform::Screens::all();
  std::set<DisplayID> seen;
  // With a single display there is no other bar to fit, so the provider is not asked.
  const std::vector<double> ends =
      screens.size() > 1 && menusEndsProvider ? menusEndsProvider() : std::vector<double>{};
  const platform::Rect mainFrame = panel->frame();
  const auto coverBar = barHeightPt(*cover);

  for (const auto& screen : screens) {
    // Number and frame must both match for a display to count as the cover's own.
    if (screen.number == cover->number && screen.frame == cover->frame) continue;
    const auto id = displayID(screen);
    if (!id) continue;
    const DisplayID d = *id;
    // Filed before any of the skips below, because a display missing from this set loses its copy
    // and its records at the end.
    seen.insert(d);

    if (displays_->holdsNewScreen(d)) {
      // The copy is only made transparent. Its panel and records stay for the sync that follows
      // the hold.
      if (const auto held = mirrors.find(d); held != mirrors.end() && held->second.panel)
        held->second.panel->setAlphaValue(0);
      continue;
    }
    if (DodiRerDiag::testSkips("freeze30")) {
      const auto& firstSeen = displays_->screenFirstSeen();
      const auto first = firstSeen.find(d);
      const auto existing = mirrors.find(d);
      // Only a copy that is already showing is frozen; a new display without a visible copy goes
      // on and gets one.
      if (first != firstSeen.end() && first->second != platform::kDistantPast &&
          now - first->second < kNewScreenFreezeSeconds && existing != mirrors.end() && existing->second.panel &&
          existing->second.panel->isVisible() && existing->second.panel->alphaValue() > 0) {
        // One timer serves all displays. A display first seen 12 s ago has 18 s left, so the
        // recheck comes after 18.1 s.
        if (!newScreenSettleRecheck) {
          const double left = kNewScreenFreezeSeconds - (now - first->second);
          DodiRerDiag::line(fmt::format("MIRROR copy on display {} left as it is for {} s - the screen just appeared",
                                        d, DodiRerCopyMath::nearest(left)));
          platform::WeakRef<DodiRerCoverController> weak(this);
          newScreenSettleRecheck = platform::MainQueue::asyncAfter(left + kFreezeRecheckAfter, [weak] {
            auto* self = weak.get();
            if (!self) return;
            // Cleared before the sync, so that the sync can set the next timer for a display that
            // is still frozen.
            self->newScreenSettleRecheck.reset();
            self->syncMirrors();
          });
        }
        continue;
      }
    }

    auto found = mirrors.find(d);
    // An entry without a panel counts as new and is replaced. The steps below use the panel
    // unasked, but test the view each time.
    const bool isNew = found == mirrors.end() || !found->second.panel;
    if (isNew) found = mirrors.insert_or_assign(d, makeMirror()).first;
    Mirror& mirror = found->second;

    const auto foot = copyFootFade(screen, *cover);
    if (mirror.view && mirror.view->footFade != foot) {
      mirror.view->footFade = foot;
      mirror.view->updateFootMask();
    }
    if (isNew && !foot) {
      DodiRerDiag::line(fmt::format("MIRROR copy on display {} keeps its foot: a notch or bars of different heights", d));
    }

    const auto copyBar = barHeightPt(screen.frame.minX(), screen.frame.width());
    const auto offset = DodiRerCopyMath::plannedOffset(cover->frame, screen.frame, coverBar, copyBar);
    const platform::Rect planned = mainFrame.offsetBy(offset.dx, offset.dy);
    // The place before any trimming or widening; mirrorPlaced gets the final frame further down.
    mirrorPlanned[d] = Placement{planned, screen.frame};

    const bool dimmed = barIsDimmed(screen);
    const platform::ImageRef& mainPicture = dimmed && pictures_->dim() ? pictures_->dim() : pictures_->bright();
    platform::ImageRef picture;
    platform::ImageRef second;
    platform::Rect frame = planned;
    bool showsMain = false;

    const auto holder = barHolderID();
    const auto own = copyPhotos_->pictures().find(d);
    // A photo taken under another bar holder or for another layout is passed over.
    if (own != copyPhotos_->pictures().end() && own->second.main == holder &&
        own->second.layout == packed_->state()->layout) {
      const OwnMirrorPicture& photo = own->second;
      // The photo carries the brightness it was taken in and perhaps the opposite one. Taken
      // dimmed while the bar is now bright, its other picture is shown and its image becomes the
      // second; without another picture the search goes on.
      if (photo.tookDimmed == dimmed) {
        picture = photo.image;
        second = photo.other;
      } else if (photo.other) {
        picture = photo.other;
        second = photo.image;
      }
      if (picture) {
        // Keeps the photo's distance from the top right corner. If the display's right edge moved
        // from 1440 to 1920, the frame moves 480 to the right.
        frame = photo.frame.offsetBy(screen.frame.maxX() - photo.screen.maxX(),
                                     screen.frame.maxY() - photo.screen.maxY());
      }
    }
    if (!picture) {
      // An own photo may have set the second picture even though its first was null; it must not
      // be paired with a picture from another source.
      second.reset();
      if (const auto early = firstPhotos_->earlyCopy(d, screen, *cover, mainPicture, planned)) {
        picture = early->image;
        frame = early->frame;
      }
    }
    if (!picture) {
      // Marks the cover's own picture as a makeshift, which the check for keeping the old copy and
      // the hold for a first photo both ask about.
      showsMain = true;
      picture = mainPicture;
      frame = planned;
      const platform::ImageRef& taller = dimmed ? pictures_->shownDim() : pictures_->shownBright();
      if (taller && copyBar && taller->width() == mainPicture->width()) {
        const double topGap = std::max(0.0, screen.frame.maxY() - planned.maxY());
        const int rows = DodiRerCopyMath::rowsToBarBottom(taller->width(), *copyBar, topGap, planned.width());
        // A main picture too short for this bar gives way to the taller one, cut from the top.
        // With 66 rows needed and 48 in the main picture, one of 80 rows is cut to 66 and one of
        // 60 is taken whole.
        if (mainPicture->height() < rows) {
          picture = taller->height() > rows ? platform::ImageRef(taller->cropped(0, 0, taller->width(), rows)) : taller;
        }
      }
    }

    if (const auto cut = DodiRerBarPicture::cutAtNotch(picture, frame, screen.notchRightEdge)) {
      // The second picture is cut against the same uncut frame, so this must come before the frame
      // is replaced. If it cannot be cut, it is dropped.
      if (second) {
        const auto secondCut = DodiRerBarPicture::cutAtNotch(second, frame, screen.notchRightEdge);
        second = secondCut ? secondCut->image : nullptr;
      }
      picture = cut->image;
      frame = cut->frame;
    }

    const auto shownPlan = mirrorShownPlan.find(d);
    // A visible copy stays when the only replacement is the same main picture as at the last sync
    // and its colour differs clearly from what the copy shows, unless the colour memory knows that
    // colour for this display. Skipping here leaves picture, frame and click spans untouched.
    if (!isNew && showsMain && shownPlan != mirrorShownPlan.end() && shownPlan->second == pictures_->bright() &&
        mirror.panel->alphaValue() > 0 &&
        !solidBarPause_->suspendedForSolidBar() && !fullScreenWindowFills(d) && mirror.view) {
      const auto current = leftColour(mirror.view->layer().contents);
      const auto wanted = leftColour(picture);
      if (current && wanted) {
        const auto differs = DodiRerBarMeasure::colourDiff(*current, *wanted);
        if (differs && *differs > kKeptColourSlack && !colourMemory_->lookFound(d, *wanted)) {
          DodiRerDiag::line(fmt::format("MIRROR copy on display {} kept - no picture of that bar under this main yet  "
                                        "copy {}  main picture {}",
                                        d, colourText(*current), colourText(*wanted)));
          continue;
        }
      }
    }

    // Bars with a notch were already trimmed at its edge above.
    if (!screen.notchRightEdge) {
      if (const auto end = menusEnds_->menusEndOnBar(screen, ends)) {
        bool fitted = false;
        if (frame.minX() > *end) {
          // With the menus ending at 850 and a frame from 900 to 1400 showing 1000 pixels, 50
          // points are added at 2 pixels per point, and the frame then runs from 850 to 1400.
          const double by = frame.minX() - *end;
          const double pxPerPt = picture->width() / std::max(1.0, frame.width());
          if (auto wider = DodiRerBarPicture::widenLeft(picture, by, pxPerPt)) {
            if (second) second = DodiRerBarPicture::widenLeft(second, by, pxPerPt);
            picture = std::move(wider);
            frame = platform::Rect::make(*end, frame.minY(), frame.maxX() - *end, frame.height());
            fitted = true;
          }
        }
        // Reached when the menus end at or inside the left edge, or when widening gave nothing. If
        // the cut gives nothing either, picture and frame stay.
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

    // Dropped first, so that a picture that is not relaid below does not keep the click spans of
    // an earlier one.
    mirrorGlyphSpans.erase(d);
    const auto& layout = packed_->state()->layout;
    GlyphRowMemory::rememberShownRowIfNone(layout, frame, screen);
    if (auto relaid = copyPhotos_->relaidOntoOwnRow(picture, frame, layout.coverMaxX, layout.drawn, screen, false,
                                                    kRelayWidenUpToPt)) {
      // Relaid with the frame still at its old width, hence before the widening below. If this
      // fails, the second picture stays as it was and must pass the size check further down.
      if (second) {
        if (auto secondRelaid = copyPhotos_->relaidOntoOwnRow(second, frame, layout.coverMaxX, layout.drawn, screen,
                                                              true, kRelayWidenUpToPt))
          second = secondRelaid->image;
      }
      picture = relaid->image;
      frame.size.width += relaid->widenedPt;
      const auto last = lastLoggedSpans.find(d);
      if (last == lastLoggedSpans.end() || !sameSpans(last->second, relaid->glyphs)) {
        lastLoggedSpans[d] = relaid->glyphs;
        std::string listed;
        for (const auto& span : relaid->glyphs) {
          listed += fmt::format("{}{} {:.1f}..{:.1f}", listed.empty() ? "" : ", ", span.id, span.minX, span.maxX);
        }
        DodiRerDiag::line(fmt::format("MIRROR copy on display {} clicks match glyphs as drawn: {}", d, listed));
      }
      // The spans are moved out here, so the comparison and the log line have to come first.
      mirrorGlyphSpans[d] = std::move(relaid->glyphs);
    }

    // The pair is filed bright first, dim second, and only when both pictures fit the same frame.
    if (sameSize(second, picture)) {
      mirrorVariants[d] = dimmed ? MirrorVariants{second, picture} : MirrorVariants{picture, second};
    } else {
      mirrorVariants.erase(d);
    }
    // Under this switch a copy that touches the top of its display loses one point of height
    // there, as the origin is at the bottom.
    if (DodiRerDiag::testSkips("copytopgap") && frame.maxY() >= screen.frame.maxY() - 0.5) frame.size.height -= 1;
    mirror.panel->setFrame(frame, false);
    mirrorPlaced[d] = Placement{frame, screen.frame};
    if (mirror.view) {
      mirror.view->setFrame(platform::Rect::make(0, 0, frame.width(), frame.height()));
      mirror.view->layer().contentsScale =
          view && view->wantsLayer() ? view->layer().contentsScale : screen.backingScaleFactor;
      mirror.view->layer().contents = picture;
    }
    matchColour(*mirror.panel, screen);
    // The next sync compares against this to tell whether the main picture has changed.
    mirrorShownPlan[d] = pictures_->bright();

    const bool away = solidBarPause_->suspendedForSolidBar() || fullScreenWindowFills(d);
    // Only the makeshift main picture waits for a first photo; an own or early photo shows at
    // once.
    const bool held = showsMain && firstPhotos_->holdsForFirstPhoto(d);
    // A transparent copy must let clicks through to the bar; a visible one follows the cover.
    mirror.panel->setIgnoresMouseEvents(away || held || panel->ignoresMouseEvents());
    mirror.panel->setAlphaValue(away || held ? 0 : 1);
    mirror.panel->orderFrontRegardless();
    // Our windows get their number when first ordered in, so the offset is filed after that.
    mirrorOffsets[static_cast<int>(mirror.panel->windowNumber())] = platform::Point{offset.dx, offset.dy};
    copyFullScreen_->applyMirrorFullScreen(d, screen, away);
  }

  for (auto it = mirrors.begin(); it != mirrors.end();) {
    if (seen.contains(it->first)) {
      ++it;
      continue;
    }
    // Copied because the erase below ends the entry's life while the id is still needed for the
    // other records.
    const DisplayID gone = it->first;
    if (it->second.panel) {
      it->second.panel->orderOut();
      // Let go on a later turn: a sync reached from the copy's own click must not free it.
      platform::MainQueue::async([gone = std::shared_ptr<DodiRerCoverPanel>(std::move(it->second.panel))] {});
    }
    it = mirrors.erase(it);
    mirrorGlyphSpans.erase(gone);
    mirrorShownPlan.erase(gone);
    mirrorVariants.erase(gone);
    mirrorPlaced.erase(gone);
    mirrorPlanned.erase(gone);
    copyFullScreen_->stopMirrorReveal(gone);
  }
}
