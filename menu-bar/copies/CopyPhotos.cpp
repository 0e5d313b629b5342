// Own photos of the copies' bars: each display whose bar differs from the cover's is
// photographed, the photo painted into the copy's shape and the packed picture recoloured onto
// it, so that copy sync can show the bar's own colour. One display after another; a newer run
// ends an older one.

#include "menu-bar/copies/CopyPhotos.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/copies/DodiRerCopyMath.h"
#include "menu-bar/copies/FirstPhotos.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/DodiRerCoverFill.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "platform/Canvas.h"
#include "platform/MainQueue.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

namespace {

constexpr double kReshootSeconds = 0.4;
constexpr int kMostRepeats = 3;  // tries 0..4: five shots at most
// How far inside the bar's usable left end its colour is sampled, in points.
constexpr double kSampleInPt = 8;

// A missing image matches nothing, not even another missing one, so callers can dereference both
// after a true answer.
bool sameSize(const platform::ImageRef& a, const platform::ImageRef& b) {
  return a && b && a->width() == b->width() && a->height() == b->height();
}

// Where the photo goes in a picture `height` rows high: its top row in the picture (rows from
// the top) and how many rows it covers.
struct PhotoRows {
  double top = 0;
  double height = 0;
};
// Both tops count downwards in points and k is pixels per point. A photo 24 pt high starting at 0,
// for a frame starting 3 pt higher at -3, gives top 6 and height 48 at k = 2.
PhotoRows photoRows(double k, double rectHeight, double rectTop, double frameTop) {
  return {(rectTop - frameTop) * k, rectHeight * k};
}

// The photo stretched into a picture of `width` x `height`: its top row repeated above it and its
// bottom row below it, so the copy's whole shape shows the bar.
platform::ImageRef paintedPhoto(const platform::Image& photo, int width, int height, const PhotoRows& rows) {
  if (width < 1 || height < 1 || photo.isEmpty()) return nullptr;
  // A photo without a colour space of its own is painted as Display P3.
  const platform::ColorSpace space =
      photo.colorSpace() == platform::ColorSpace::none ? platform::ColorSpace::displayP3 : photo.colorSpace();
  platform::Canvas canvas(width, height, 1, space);
  const double pw = photo.width();
  const double ph = photo.height();
  // With top 6 and height 48, rows 0 to 6 repeat the photo's first row. A picture 54 rows high is
  // then full, while one of 60 gets its last six rows from the photo's bottom row.
  if (rows.top > 0) {
    canvas.drawImage(photo, platform::Rect::make(0, 0, pw, 1), platform::Rect::make(0, 0, width, rows.top));
  }
  const double bottom = rows.top + rows.height;
  if (bottom < height) {
    canvas.drawImage(photo, platform::Rect::make(0, ph - 1, pw, 1),
                     platform::Rect::make(0, bottom, width, height - bottom));
  }
  canvas.drawImage(photo, platform::Rect::make(0, rows.top, width, rows.height));
  return canvas.finish();
}

std::string rectText(const platform::Rect& rect) {
  return fmt::format("({}, {}, {}, {})", rect.minX(), rect.minY(), rect.width(), rect.height());
}

}  // namespace

CopyPhotos::CopyPhotos(Needs needs) : needs_(std::move(needs)) {}

CopyPhotos::~CopyPhotos() = default;

// Starts a run over the displays that want their own picture. While the main screen is gone the
// stored pictures stay untouched; with a single screen, no packed picture or no cover display they
// are cleared, as there is nothing to recolour or no bar to compare with.
void CopyPhotos::refreshOwnMirrorPictures() {
  if (needs_.mainScreenGone()) return;
  const auto screens = platform::Screens::all();
  if (screens.size() < 2 || !needs_.packed || !needs_.coverPanel) {
    pictures_.clear();
    return;
  }
  const auto cover = needs_.coverPanelScreen();
  const auto coverID = cover ? needs_.displayID(*cover) : std::nullopt;
  if (!coverID) {
    pictures_.clear();
    return;
  }
  const auto choice = DodiRerCoverFill::wallpaperChoice(*coverID);
  std::vector<platform::Screen> wanted;
  std::set<DisplayID> wantedIDs;
  for (const auto& screen : screens) {
    if (!needs_.firstPhotos.wantsOwnPicture(screen, *cover, choice)) continue;
    wanted.push_back(screen);
    if (screen.number) wantedIDs.insert(*screen.number);
  }
  // Displays still wanted keep their present picture until a new photo replaces it, so their
  // copies need not fall back in the meantime.
  std::erase_if(pictures_, [&](const auto& entry) { return !wantedIDs.contains(entry.first); });
  std::string listed;
  for (const DisplayID id : wantedIDs) listed += (listed.empty() ? "" : ", ") + std::to_string(id);
  DodiRerDiag::line("MIRROR own photos wanted for [" + listed + "]");
  if (wanted.empty()) return;

  // Raising the number makes steps and shots of an older run give up when they next compare it.
  // The packed state is copied so that each shot can later tell whether the layout changed under
  // it.
  const int generation = ++generation_;
  const cover::TightState state = *needs_.packed;
  const platform::Screen main = *cover;
  platform::WeakRef<CopyPhotos> weak(this);
  // One display after another: each shot starts the next when it is over.
  auto next = std::make_shared<std::function<void(std::size_t)>>();
  *next = [weak, wanted, state, main, generation, next](std::size_t index) {
    auto* self = weak.get();
    if (!self || self->generation_ != generation || index >= wanted.size()) {
      *next = nullptr;  // ends the run and the cycle it holds
      return;
    }
    // The next display starts from this callback, so two displays of one run are not shot at once.
    self->shootOwnMirror(wanted[index], main, state, generation, 0, [next, index] {
      if (*next) (*next)(index + 1);
    });
  };
  (*next)(0);
}

// Plans where the copy sits on this bar, fits the picture there, photographs that strip and checks
// that nothing changed before the photo is kept. Each path must end in done or pass it on: a path
// that lost it would stall the displays after this one and keep the run's closure alive.
void CopyPhotos::shootOwnMirror(const platform::Screen& screen, const platform::Screen& main,
                                const cover::TightState& state, int generation, int tries,
                                std::function<void()> done) {
  const auto finish = [&done] {
    if (done) done();
  };
  const auto id = needs_.displayID(screen);
  if (!id || !needs_.coverPanel) return finish();
  // The photo would show the full-screen bar instead of the one the copy stands for. It is checked
  // again after the shot, as such a bar can come down meanwhile.
  if (needs_.copyFullScreen.fullScreenBarDown(*id)) {
    DodiRerDiag::line(fmt::format("MIRROR photo for display {} skipped - a full-screen bar is pulled down there", *id));
    return finish();
  }
  const bool dimmed = needs_.barIsDimmed(screen);
  // A dimmed bar without a dim picture falls back to the bright one. The other picture is then
  // empty and no second version is made.
  const platform::ImageRef picture = dimmed && needs_.dim ? needs_.dim : needs_.bright;
  if (!picture) return finish();
  const platform::ImageRef other = picture == needs_.dim ? needs_.bright : needs_.dim;
  // The plain background is of use only if its pixels line up with the picture's, so another size
  // counts as none.
  const platform::ImageRef plain = sameSize(needs_.background, picture) ? needs_.background : nullptr;

  // Carries the cover panel's frame over to this screen, taking both bar heights into account.
  const auto offset = DodiRerCopyMath::plannedOffset(main.frame, screen.frame, needs_.screenBarHeightPt(main),
                                                     needs_.barHeightPt(screen.frame.minX(), screen.frame.width()));
  const platform::Rect planned = needs_.coverPanel->frame().offsetBy(offset.dx, offset.dy);
  std::optional<double> menusEnd;
  // A screen with a notch is fitted without a menus' end.
  if (!screen.notchRightEdge) {
    menusEnd = needs_.menusEnds.menusEndOnBar(screen, needs_.menusEndsReading());
  }
  const auto fitted = needs_.firstPhotos.fitToBar(picture, plain, planned, screen, menusEnd);
  if (!fitted || !fitted->picture) return finish();
  const platform::Rect F = fitted->frame;
  // The copy must lie within the bar from side to side, touching edges included. On a screen from
  // 1440 to 3360 a frame starting at 1430 is skipped.
  if (!(screen.frame.minX() <= F.minX() && F.maxX() <= screen.frame.maxX())) {
    DodiRerDiag::line(fmt::format("MIRROR recolour skipped for display {} - the copy does not fit that bar", *id));
    return finish();
  }

  const auto screens = platform::Screens::all();
  const double T0 = screens.empty() ? screen.frame.maxY() : screens.front().frame.maxY();
  // The strip starts at the lower of the bar's top and the copy's top, so it does not reach above
  // the screen. With T0 and the screen top at 900 and a copy from 876 to 903, top is 0 and the
  // height 24.
  const double top = std::max(T0 - screen.frame.maxY(), T0 - F.maxY());
  const platform::Rect rect = platform::Rect::make(F.minX(), top, F.width(), (T0 - F.minY()) - top);

  const std::vector<std::uint32_t> excluded = needs_.windowsToExclude();
  // Remembered to be compared after the shot, because the capture answers later and the screens or
  // the bar's holder may have changed by then.
  const auto holderAtShot = needs_.barHolderID();
  const platform::Rect frameAtShot = screen.frame;
  platform::WeakRef<CopyPhotos> weak(this);
  DodiRerCapture& capture = needs_.capture;
  capture.set(rect, screen, excluded, false,
              [weak, screen, main, state, generation, tries, done, id = *id, dimmed, picture, other, plain, planned,
               menusEnd, fitted = *fitted, rect, top, T0, holderAtShot, frameAtShot](DodiRerCapture::SetResult result) {
                const auto finish = [&done] {
                  if (done) done();
                };
                // Told even when this is gone, so the run that waits on it can end.
                auto* self = weak.get();
                if (!self) return finish();
                // The display after this one still gets its turn; only this copy goes without its
                // own colour, and the first-photo bookkeeping is told.
                if (!result || !result->background) {
                  DodiRerDiag::line(fmt::format("MIRROR own photo FAILED for display {} - showing the main copy", id));
                  self->needs_.firstPhotos.holdCopyForFirstPhoto(id);
                  return finish();
                }
                const auto now = self->needs_.screenWithID(id);
                // A photo taken across a change of screens may show another place or another bar,
                // so it is thrown away without a repeat here.
                if (!now || now->frame != frameAtShot || self->needs_.barHolderID() != holderAtShot) {
                  DodiRerDiag::line(
                      fmt::format("MIRROR own photo for display {} dropped - the screens moved during the shot", id));
                  return finish();
                }
                // The picture was fitted from the packed state at the start of the run. Once the
                // layout differs, its icons would stand in outdated places.
                const bool sameLayout = self->needs_.packed && self->needs_.packed->layout == state.layout;
                if (generation != self->generation_ || !sameLayout) {
                  DodiRerDiag::line(fmt::format("MIRROR own photo for display {} dropped - generation {} layout {}", id,
                                                generation != self->generation_ ? "newer" : "same",
                                                sameLayout ? "same" : "changed"));
                  return finish();
                }
                // A window of ours left in the photo would mix our own drawing into the bar's
                // colour.
                if (result->missedExclusions > 0) {
                  DodiRerDiag::line(fmt::format("MIRROR photo for display {} held {} window(s) of ours it could not "
                                                "leave out - shooting again (try {})",
                                                id, result->missedExclusions, tries + 1));
                  if (tries > kMostRepeats) return finish();
                  // The repeat takes over done, so the run waits for this display instead of
                  // moving on during the pause.
                  platform::MainQueue::asyncAfter(kReshootSeconds, [weak, screen, main, state, generation, tries,
                                                                    done] {
                    auto* again = weak.get();
                    // A newer run also cancels a waiting repeat, yet done is still called so that
                    // the old run can wind down.
                    if (!again || again->generation_ != generation) {
                      if (done) done();
                      return;
                    }
                    again->shootOwnMirror(screen, main, state, generation, tries + 1, done);
                  });
                  return;
                }
                if (self->needs_.copyFullScreen.fullScreenBarDown(id)) return finish();
                // The picture is stored before finish starts the next display's shot.
                self->keepOwnMirrorPhoto(
                    OwnPhotoShot{screen, main, state, id, dimmed, picture, other, plain, planned, menusEnd,
                                 fitted.picture, fitted.plain, fitted.frame, rect, top, T0},
                    *result);
                finish();
              });
}

// Stretches the photo to the fitted picture's size, recolours the picture and, where possible, its
// other brightness onto it, lengthens both if the bar reaches lower, and stores them for copy
// sync. The bar photo is handed over early, so it is kept even if recolouring then fails.
void CopyPhotos::keepOwnMirrorPhoto(const OwnPhotoShot& shot, const DodiRerCaptureSet& set) {
  const platform::ImageRef& photo = set.background;
  const platform::Rect& F = shot.frame;
  const int W = shot.fitted->width();
  const int H = shot.fitted->height();
  // A width of 1200 pixels over 600 pt is 2 pixels per point. The lower bound of 1 pt avoids
  // dividing by zero.
  const double k = DodiRerCopyMath::snappedPixelsPerPoint(W / std::max(1.0, F.width()));
  const PhotoRows rows = photoRows(k, shot.rect.height(), shot.rect.minY(), shot.T0 - F.maxY());
  const platform::ImageRef painted = paintedPhoto(*photo, W, H, rows);
  if (!painted) return;
  const auto holder = needs_.barHolderID();
  // Filed under this display and the bar's holder, or the cover's display when there is no holder.
  if (const auto key = holder ? holder : needs_.displayID(shot.main)) {
    // The place is kept relative to the screen's right edge: a frame starting at 2760 on a screen
    // ending at 3360 gives -600.
    needs_.keepBarPhoto(cover::BarKey{shot.id, *key},
                        BarPhoto{painted, F.minX() - shot.screen.frame.maxX(), F.width(), std::nullopt});
  }
  const double y0 = H - rows.top - rows.height;
  std::string line = fmt::format("MIRROR photo for display {}  rect {}  frame top {}  {}x{} px drawn at y {} h {} into {}x{}",
                                 shot.id, rectText(shot.rect), shot.T0 - F.maxY(), photo->width(), photo->height(),
                                 static_cast<int>(y0), static_cast<int>(rows.height), W, H);
  if (set.stretched) line += "  SQUEEZED: " + *set.stretched;
  DodiRerDiag::line(line);

  // Sampled just inside the copy's left end, or right of the notch if that lies further in, where
  // the bar itself is visible.
  const double sampleX = (shot.screen.notchRightEdge ? std::max(*shot.screen.notchRightEdge, F.minX()) : F.minX()) +
                         kSampleInPt;
  // From points to a column of the fitted picture: a frame starting at 1000, 600 pt wide and 1200
  // pixels across, sampled at 1008, gives column 16.
  const int px = DodiRerCopyMath::nearest(W * (sampleX - F.minX()) / F.width());
  const auto colour = DodiRerBarMeasure::midRowMedianRGB(photo);
  const bool flat = DodiRerBarMeasure::photoIsFlat(photo);
  const bool greyOrFlat = flat || needs_.onSystemGrey(shot.screen, colour);

  // The plain background a picture is recoloured with: the darkened bar for a dimmed picture
  // on a flat or grey bar, else the bright one, fitted like the picture.
  const auto plainFor = [&](const platform::ImageRef& which, const platform::ImageRef& fallback) {
    platform::ImageRef candidate = which == needs_.dim ? (needs_.dimBackground && greyOrFlat ? needs_.dimBackground
                                                                                          : needs_.background)
                                                     : needs_.background;
    if (sameSize(candidate, which)) {
      // Fitting depends on the picture, so the background is fitted again together with it. It is
      // accepted only if the result lands on the same frame; otherwise its columns would not match
      // and the fallback is used.
      const auto refit = needs_.firstPhotos.fitToBar(which, candidate, shot.planned, shot.screen, shot.menusEnd);
      if (refit && refit->frame == F && refit->plain) return refit->plain;
    }
    return fallback;
  };
  // A bright picture keeps the background it was fitted with; only the dim one may need the
  // darkened background.
  const platform::ImageRef plain =
      shot.picture == needs_.dim ? plainFor(shot.picture, shot.fittedPlain) : shot.fittedPlain;
  platform::ImageRef result = DodiRerBarPicture::recoloured(shot.fitted, painted, px, plain, painted->colorSpace());
  // Nothing is stored on failure, so an earlier picture of this display stays in place and the
  // first photo is not reported as come.
  if (!result) {
    DodiRerDiag::line(fmt::format("MIRROR recolour FAILED for display {} - showing the main copy", shot.id));
    return;
  }
  if (DodiRerDiag::isOn()) {
    DodiRerDiag::save(result, photo, "mirror");
    DodiRerDiag::save(shot.fitted, shot.fittedPlain, "mirror-source");
  }
  platform::ImageRef second;
  // The same photo also colours the picture of the other brightness, which saves a second shot.
  if (shot.other) {
    const platform::ImageRef otherPlain =
        shot.other == needs_.dim ? (needs_.dimBackground && greyOrFlat ? needs_.dimBackground : needs_.background)
                                 : shot.plain;
    const auto otherFitted =
        needs_.firstPhotos.fitToBar(shot.other, sameSize(otherPlain, shot.other) ? otherPlain : nullptr, shot.planned,
                               shot.screen, shot.menusEnd);
    // A version with another frame or size could not take the first one's place, so it is left out
    // and the entry is stored without a second picture.
    if (otherFitted && otherFitted->frame == F && sameSize(otherFitted->picture, shot.fitted)) {
      second = DodiRerBarPicture::recoloured(otherFitted->picture, painted, px, otherFitted->plain, painted->colorSpace());
    }
  }

  // Down to this bar's bottom where the packed picture ends above it: the photographed bar
  // left of the first drawn icon, clear under the icons.
  const auto barPt = needs_.barHeightPt(shot.screen.frame.minX(), shot.screen.frame.width());
  if (barPt && !shot.state.layout.drawn.empty()) {
    const double kk = W / std::max(1.0, F.width());
    // The bar's height less any gap between its top and the copy's top, at most the copy's own
    // height. A bar of 37 pt with no gap and a copy 40 pt high give 74 rows at 2 pixels per point.
    const int tallRows = DodiRerCopyMath::nearest(
        std::min(*barPt - std::max(0.0, shot.screen.frame.maxY() - F.maxY()), F.height()) * kk);
    const double firstDest =
        std::ranges::min(shot.state.layout.drawn, {}, [](const auto& each) { return each.dest.minX(); }).dest.minX();
    // The first icon's place is given on the cover's screen, and bars line up at their right
    // edges. An icon at 1100 on a screen ending at 1440 lands at 3020 on one ending at 3360.
    const double leftEnd = (shot.screen.frame.maxX() - shot.main.frame.maxX()) + firstDest;
    // Stops 2 pt short of the icon: from a frame starting at 2760, 520 pixels less 4 leave 516.
    const int leftPx = DodiRerCopyMath::nearest((leftEnd - F.minX()) * kk) - DodiRerCopyMath::nearest(2 * kk);
    // Skipped when the picture already reaches the bar's bottom or no column is left beside the
    // icons.
    if (tallRows > result->height() && leftPx >= 1) {
      const platform::ImageRef tall = paintedPhoto(*photo, W, tallRows, photoRows(k, shot.rect.height(),
                                                                                   shot.rect.minY(), shot.T0 - F.maxY()));
      // The order matters: the photo fills everything, the part under the icons is cleared, then
      // the picture goes on top. For a picture 48 rows high lengthened to 74, rows 48 to 74 show
      // the bar in columns 0 to 516 and are clear from there on. If the tall photo could not be
      // painted, the picture is returned as it was.
      const auto lengthened = [&](const platform::ImageRef& picture) -> platform::ImageRef {
        if (!tall || !picture) return picture;
        const int width = picture->width();
        // Limited to the picture's width, so the cleared rectangle cannot get a negative width.
        const int clearFrom = std::min(leftPx, width);
        platform::Canvas canvas(width, tallRows, 1, picture->colorSpace());
        canvas.drawImage(*tall, platform::Rect::make(0, 0, width, tallRows));
        canvas.clearRect(platform::Rect::make(clearFrom, picture->height(), width - clearFrom,
                                              tallRows - picture->height()));
        canvas.drawImage(*picture, platform::Rect::make(0, 0, width, picture->height()));
        return canvas.finish();
      };
      result = lengthened(result);
      // Lengthened in the same way, so both versions keep the same size.
      if (second) second = lengthened(second);
      DodiRerDiag::line(fmt::format("MIRROR copy for display {} painted to its bar's bottom ({} px) left of {} pt",
                                    shot.id, tallRows, static_cast<int>(leftEnd - 2)));
    }
  }

  needs_.firstPhotos.firstPhotoCame(shot.id);
  const auto screenNow = needs_.screenWithID(shot.id);
  // The dimming, bar holder, screen frame and layout are stored along with the pictures, as they
  // are right only for that combination.
  pictures_[shot.id] = cover::OwnMirrorPicture{result,  F, shot.dimmed, needs_.barHolderID(),
                                                screenNow ? screenNow->frame : shot.screen.frame, second,
                                                shot.state.layout};
  // The colour strips are five columns wide and serve the log line alone; the guards keep their
  // start inside the image.
  const auto strip = [](const platform::ImageRef& image, int from) -> std::optional<std::vector<int>> {
    return DodiRerBarMeasure::midLeftRGB(image->cropped(from, 0, 5, image->height()));
  };
  const auto barColour = px + 8 >= 2 && px + 8 < W ? strip(shot.fitted, px + 6) : std::nullopt;
  const auto photoColour = 1 < px && px < photo->width() ? strip(photo, px - 2) : std::nullopt;
  DodiRerDiag::line(fmt::format("MIRROR recoloured copy for display {}  dimmed {}  sample x {} = px {} of {}  bar {}  "
                                "onto {}  picture w {} pt from {}",
                                shot.id, shot.dimmed, static_cast<int>(sampleX), px, W, needs_.colourText(barColour),
                                needs_.colourText(photoColour), static_cast<int>(F.width()),
                                static_cast<int>(F.minX())));
  // Comes last, because the sync has to find the entry just stored in pictures_.
  needs_.syncCopies();
}
