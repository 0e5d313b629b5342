// Repainting the cover and its copies for bars that changed under them: the packed picture
// repainted onto another bar's photo, the copy on a new main display, the photo of that bar
// when there is none, a copy on the cover's resized display, and the cover on its own bar.

#include "menu-bar/displays/DisplayChanges.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/copies/DodiRerDisplayChangeMath.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/Clock.h"
#include "platform/LayerTransaction.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using BarPhoto = DisplayChanges::BarPhoto;
using DodiRerDisplayChangeMath::nearest;
using platform::Image;
using platform::ImageRef;
using platform::Rect;

// Points kept clear of the picture's left edge, or of the notch, before recolouring starts.
// copyOnResizedCoverScreen adds the same inset to the menus' end.
constexpr double kRepaintInsetPt = 8;
constexpr double kNewMainWidenPt = 6;
// Seconds the widened copy lies over the clock before the delayed task in repaintCopyOnNewBar puts
// its own frame back.
constexpr double kReflowSeconds = 1.0;
constexpr double kSurvivorRetry = 0.5;
// In points. The visible part of a copy must be wider than this to be photographed; exactly 16 is
// refused.
constexpr double kNarrowestSurvivorPhoto = 16;

int clampedPixels(double value) {
  // The test comes first because converting NaN or infinity to an integer is undefined. Finite
  // values are held to 0..65536, so -3 becomes 0 and 70000 becomes 65536.
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp<long long>(nearest(value), 0, 1 << 16));
}

// Where a photo's left edge falls in a picture: negative when the photo starts left of it.
int offsetPixels(double value) {
  // Unlike clampedPixels this keeps the sign: a photo starting 120 pixels left of the picture must
  // stay at -120, or its columns would slide right.
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp<long long>(nearest(value), -(1 << 16), 1 << 16));
}

// `source` stretched (nearest pixel) over the columns [x0, x0 + w) and rows [0, rows) of `into`.
void stretchOnto(Image& into, const Image& source, int x0, int w, int rows) {
  // Also guards the divisions by `w` and `rows` below. An empty source or stretch leaves `into` as
  // it was.
  if (source.isEmpty() || w <= 0 || rows <= 0) return;
  for (int y = 0; y < std::min(rows, into.height()); ++y) {
    const int sy = std::min(source.height() - 1, y * source.height() / rows);
    // Only the loop is clipped to the picture. The source column still counts from the unclipped
    // x0, so with x0 = -10 the picture's column 0 takes the photo's colour from 10 stretched
    // columns in.
    for (int x = std::max(0, x0); x < std::min(into.width(), x0 + w); ++x) {
      const int sx = std::min(source.width() - 1, (x - x0) * source.width() / w);
      into.setPixel(x, y, source.pixel(sx, sy));
    }
  }
}

// The photo laid over `width` columns as a bar background: its first column stretched left of
// x0, its last right of x0 + w, the photo itself stretched between.
std::shared_ptr<Image> composedBar(const Image& photo, int width, int rows, int x0, int w, double scale,
                                   platform::ColorSpace space) {
  // The photo needs at least one row and one column, since its edge pixels are read directly. With
  // width 100, x0 10 and w 60, columns 0-9 take the first colour, 70-99 the last, and 10-69 the
  // photo. With w 0 the two edge colours alone fill the bar.
  auto out = Image::make(width, rows, scale, space);
  for (int y = 0; y < rows; ++y) {
    const int sy = std::min(photo.height() - 1, y * photo.height() / std::max(1, rows));
    const platform::Pixel first = photo.pixel(0, sy);
    const platform::Pixel last = photo.pixel(photo.width() - 1, sy);
    for (int x = 0; x < width; ++x) {
      if (x < x0) out->setPixel(x, y, first);
      if (x >= x0 + w) out->setPixel(x, y, last);
    }
  }
  stretchOnto(*out, photo, x0, w, rows);
  return out;
}

std::optional<DodiRerBarMeasure::RGB> stripColour(const ImageRef& image, int from) {
  // Without an image there is no colour. Otherwise the sample is five columns wide over the full
  // height.
  if (!image) return std::nullopt;
  return DodiRerBarMeasure::midLeftRGB(image->cropped(from, 0, 5, image->height()));
}

// A background `rows` high: from a flat photo stretched, else from a band whose bottom row goes on.
ImageRef tallBase(const ImageRef& flat, const ImageRef& band, int width, int rows) {
  // The flat photo is tried first. If tallFromFlat declines it, the band serves instead; with
  // neither, the result is null and the callers go without the lower rows.
  if (flat) {
    if (auto tall = DodiRerBarPicture::tallFromFlat(flat, width, rows)) return tall;
  }
  return band ? DodiRerBarPicture::tallFromBand(band, rows) : nullptr;
}

}  // namespace

// Fits `image` to the bar, lays the photo out in the same pixel grid as the fitted picture, then
// recolours from a column just right of the notch or left edge. The returned frame belongs to the
// fitted picture and can differ from `frame`, so callers must place the picture with the returned
// one. Nothing is changed on screen here; nullopt means the caller keeps what it shows. `tallRows`
// is for a caller that also needs the background further down.
std::optional<DisplayChanges::Repainted> DisplayChanges::repainted(
    const platform::ImageRef& image, const platform::Rect& frame, const platform::Screen& screen,
    const BarPhoto& onto, std::optional<double> menusEnd, std::optional<int> tallRows) {
  if (!image || !onto.image || onto.image->isEmpty()) return std::nullopt;
  const bool flat = DodiRerBarMeasure::photoIsFlat(onto.image);
  // The grey test is made only for a photo that is not flat, using the median colour of its middle
  // row.
  const bool grey = !flat && needs_.onSystemGrey(screen, DodiRerBarMeasure::midRowMedianRGB(onto.image));
  // The plain background has to be the one that goes with the picture. The dim one is chosen only
  // when the dim picture itself was passed, a dim background exists, and the photo is flat or
  // system grey; otherwise the ordinary background is used.
  ImageRef plain = image == needs_.pictures.dim() && needs_.pictures.dimBackground() && (flat || grey) ? needs_.pictures.dimBackground()
                                                                               : needs_.pictures.background();
  // A background of another size cannot be matched to the picture pixel for pixel, so it is
  // dropped and the fit runs without it.
  if (plain && (plain->width() != image->width() || plain->height() != image->height())) plain = nullptr;
  const auto fitted = needs_.fitToBar(image, plain, frame, screen, menusEnd);
  if (!fitted) return std::nullopt;
  // From here on positions come from the fitted frame, not from the `frame` passed in, because the
  // pixels belong to the fitted picture.
  const Rect& f = fitted->frame;
  const int width = fitted->picture->width();
  const int height = fitted->picture->height();
  // Pixels per point of the fitted picture: 800 pixels over 400 points gives 2. The lower bound of
  // 1 keeps an empty frame from dividing by zero.
  const double s = width / std::max(1.0, f.width());

  const auto rows = DodiRerDisplayChangeMath::photoRows(onto.image->width(), onto.image->height(), onto.width,
                                                        onto.heightPt, height, s);
  // Only the top rows that count for this picture's height are used for the band. The uncropped
  // photo is used again further down for the tall background.
  const ImageRef photo = rows.keptRows < onto.image->height()
                             ? onto.image->cropped(0, 0, onto.image->width(), rows.keptRows)
                             : onto.image;
  // `fromRight` is the photo's left edge measured from the display's right edge, so it is negative
  // inside the display and survives a change of width. With the display ending at 1440, the frame
  // starting at 1000, fromRight -500 and scale 2, this is (-500 + 440) * 2 = -120: the photo
  // starts 120 pixels left of the picture.
  const int x0 = offsetPixels((onto.fromRight - (f.minX() - screen.frame.maxX())) * s);
  const int w = clampedPixels(onto.width * s);
  // A photo without a colour space is treated as Display P3, so the composed bar has a definite
  // space.
  const platform::ColorSpace space =
      onto.image->colorSpace() == platform::ColorSpace::none ? platform::ColorSpace::displayP3 : onto.image->colorSpace();
  const ImageRef composed = composedBar(*photo, width, height, x0, w, fitted->picture->scale(), space);

  // Recolouring starts past whichever lies further right, the notch or the frame's left edge. With
  // the frame at 900, the notch ending at 920 and scale 2, fromX is (928 - 900) * 2 = 56; without
  // a notch it is 16.
  const double start = screen.notchRightEdge ? std::max(*screen.notchRightEdge, f.minX()) + kRepaintInsetPt
                                             : f.minX() + kRepaintInsetPt;
  const int fromX = static_cast<int>(nearest((start - f.minX()) * s));
  // `composed` was made with the fitted picture's width and height, so both share the same columns
  // and rows. `plain` may be null here.
  const ImageRef recoloured = DodiRerBarPicture::recoloured(fitted->picture, composed, fromX, fitted->plain);
  if (!recoloured) return std::nullopt;

  ImageRef tall;
  // A tall background is made only when more rows are wanted than the picture has and the bar's
  // measured height is known. Otherwise `tall` stays null and repaintCoverOnItsBar falls back on
  // tallBase.
  if (tallRows && *tallRows > height && rows.measuredPt) {
    const int photoRowsPx = std::max(1, clampedPixels(*rows.measuredPt * s));
    // The whole photo is stretched to the bar's measured height, then carried on downwards. At 24
    // points and scale 2 it fills 48 rows, and a request for 74 leaves 26 to be continued from the
    // band.
    auto top = composedBar(*onto.image, width, photoRowsPx, x0, w, fitted->picture->scale(), space);
    tall = DodiRerBarPicture::tallFromBand(top, *tallRows);
  }
  Repainted result{recoloured, f, std::nullopt, std::nullopt, composed, tall};
  // The bar as the picture showed it before the repaint, beside the photo's colour.
  if (fromX + 8 >= 2 && fromX + 8 < width) result.bar = stripColour(fitted->picture, fromX + 6);
  // With fromX 16 this samples columns 14-18 of the composed bar, around the point where
  // recolouring starts. Both colours stay empty when their column test fails; in the methods here
  // they go only into the log lines.
  if (fromX >= 2 && fromX < composed->width()) result.photo = stripColour(composed, fromX - 2);
  return result;
}

// Extends a repainted copy downwards beneath its band, in the columns the cover keeps showing
// there. `source` is the picture before fitting, needed to translate those columns. On nullopt the
// caller keeps its image as it was.
std::optional<DisplayChanges::BelowBandPicture> DisplayChanges::belowBandCopy(
    const platform::ImageRef& image, const platform::ImageRef& source, const platform::Rect& frame,
    const platform::Screen& screen, const platform::ImageRef& photo, const platform::ImageRef& flat) {
  if (needs_.pictures.shownColumns().empty() || !image) return std::nullopt;
  const auto height = needs_.barHeightPt(screen.frame.minX(), screen.frame.width());
  if (!height) {
    DodiRerDiag::line("MIRROR copy below its band skipped - no bar height for the screen at " +
                      needs_.decimalText(screen.frame.minX()) + " width " + needs_.decimalText(screen.frame.width()));
    return std::nullopt;
  }
  const double s = image->width() / std::max(1.0, frame.width());
  // Counts rows from the frame's top down to the bar's lower edge, with y growing upwards. If the
  // frame and display both end at 900, the bar is 30 points high and the scale is 2, that is 60
  // rows. The cap at the frame's height means the taller image still fits the same frame.
  const int rows = clampedPixels(std::min(frame.maxY() + *height - screen.frame.maxY(), frame.height()) * s);
  // The shown columns are counted in `source`, and the fitted picture is taken to share its right
  // edge. With 760 source pixels and 700 fitted ones the shift is -60, so columns 100-119 become
  // the stretch 40 to 60.
  const int shift = image->width() - (source ? source->width() : image->width());
  std::vector<DodiRerTightCompose::ColumnRange> stretches;
  // A stretch that began at column 0 goes on beginning there, even when the picture grew on the
  // left and the shift is positive.
  for (const auto& columns : needs_.pictures.shownColumns()) {
    // The kept columns are inclusive; a stretch ends one past its last column.
    const int first = columns.first == 0 ? 0 : std::max(0, columns.first + shift);
    const int end = std::min(std::max(0, columns.last + 1 + shift), image->width());
    // A stretch trimmed away entirely ends at or before its start and is left out.
    if (end > first) stretches.push_back({first, end});
  }
  // A wide bar photo given as the flat one continues from the band instead, as the cover's own does.
  const ImageRef base = tallBase(flat, photo, image->width(), rows);
  // If the image already reaches as far down as the bar, there is nothing to add beneath it.
  if (!base || rows <= image->height()) return std::nullopt;
  const ImageRef out = DodiRerBarPicture::belowBand(image, base, rows, stretches);
  if (!out) return std::nullopt;
  return BelowBandPicture{out, rows, static_cast<int>(stretches.size())};
}

// Repaints the copy on display `main` as the bar looks while that display is the main one.
// Everything that can fail is settled before the panel is touched, so a false return leaves the
// copy on screen as it was. `coverReflow` asks for the short widening over the clock.
bool DisplayChanges::repaintCopyOnNewBar(DisplayID main, bool coverReflow) {
  const std::string keptLine =
      "MIRROR copy on display " + std::to_string(main) + " kept as it was - no photo of that bar as the main one";
  const platform::ImageRef& tightBright = needs_.pictures.bright();
  const auto& copies = needs_.copies.windows();
  const auto& plans = needs_.copies.planned();
  const auto copy = copies.find(main);
  const auto planned = plans.find(main);
  const auto screen = needs_.screenWithID(main);
  // All of these are needed: a copy with a panel, its plan, the bright picture and the display
  // itself.
  if (copy == copies.end() || !copy->second.panel || planned == plans.end() || !tightBright ||
      !screen) {
    DodiRerDiag::line(keptLine);
    return false;
  }
  // Work starts from the planned frame rather than the panel's current one, which an earlier run
  // may have cut at the notch or widened.
  const Rect plannedFrame = planned->second.frame;
  std::optional<BarPhoto> photo;
  // The key pairs a bar with the main display it was seen under, so this photo shows the bar while
  // its own display was main. Failing that, a remembered colour leads to a remembered photo, and
  // last to a flat one of that colour.
  if (const auto own = needs_.barPhotos.find(cover::BarKey{main, main}); own != needs_.barPhotos.end())
    photo = own->second;
  if (!photo) {
    if (const auto colour = needs_.rememberedStartColour(*screen)) {
      photo = needs_.rememberedDemotedPhoto(*colour, *screen, plannedFrame);
      if (!photo) photo = DodiRerBarMeasure::flatBarPhoto(*colour, screen->frame, plannedFrame);
    }
  }
  if (!photo) {
    DodiRerDiag::line(keptLine);
    return false;
  }
  const auto placed = needs_.copies.placed().find(main);
  // The menus are read against the place where the copy was last put; the planned position serves
  // only when no placement was noted.
  const double leftPt = placed != needs_.copies.placed().end() ? placed->second.frame.minX() : plannedFrame.minX();
  const MenusEnds::MenusEndReading menus = needs_.menusEnds.menusEndFor(*screen, leftPt);
  auto result = repainted(tightBright, plannedFrame, *screen, *photo, menus.end, std::nullopt);
  if (!result) {
    DodiRerDiag::line(keptLine);
    return false;
  }
  // Saved at this point because the steps below replace result->image with extended, cut and
  // relaid versions.
  if (DodiRerDiag::isOn()) {
    DodiRerDiag::save(result->image, photo->image, "mirror");
    DodiRerDiag::save(tightBright, needs_.pictures.background(), "mirror-source");
  }
  // This comes before the notch cut because belowBandCopy derives its column shift from the widths
  // of the two pictures. tightBright is passed as the source for that reason.
  if (auto below = belowBandCopy(result->image, tightBright, result->frame, *screen, result->composed, photo->image)) {
    result->image = below->image;
    DodiRerDiag::line("MIRROR copy on display " + std::to_string(main) + " painted below its band too (" +
                      std::to_string(below->stretches) + " stretch(es), " + std::to_string(below->rows) + " rows)");
  }
  // Image and frame are replaced together, since the layer's scale is later worked out from their
  // widths.
  if (const auto cut = DodiRerBarPicture::cutAtNotch(result->image, result->frame, screen->notchRightEdge)) {
    result->image = cut->image;
    result->frame = cut->frame;
  }
  // The old spans described the previous picture. They go first, so none remain if the icons are
  // not laid out again below.
  needs_.copies.forgetGlyphSpans(main);
  if (const auto& tight = needs_.packed.state()) {
    if (auto relaid = needs_.relaidOntoOwnRow(result->image, result->frame, tight->layout.coverMaxX,
                                              tight->layout.drawn, *screen, false, kNewMainWidenPt)) {
      result->image = relaid->image;
      // The frame grows by the same amount as the relaid picture, which keeps pixels and points in
      // step.
      result->frame.size.width += relaid->widenedPt;
      needs_.copies.keepGlyphSpans(main, relaid->glyphs);
    }
  }

  const cover::Mirror& mirror = copy->second;
  const Rect ownFrame = result->frame;
  const ImageRef ownPicture = result->image;
  Rect shownFrame = ownFrame;
  ImageRef shown = ownPicture;
  // Extra pixels needed to reach the display's right edge; zero unless a reflow was asked for.
  const int extra = coverReflow ? DodiRerDisplayChangeMath::reflowExtraPx(ownPicture->width(), ownFrame.width(),
                                                                          ownFrame.maxX(), screen->frame.maxX())
                                : 0;
  // Column 8 is copied into the added part, so the picture must be at least 9 pixels wide. A
  // 600-pixel picture with 200 extra gets that column's colour, row by row, in columns 600-799.
  if (extra >= 1 && ownPicture->width() >= 9) {
    // Widened to the display's right edge over the clock, from pixel column 8, for a moment.
    auto wide = Image::make(ownPicture->width() + extra, ownPicture->height(), ownPicture->scale(),
                            ownPicture->colorSpace());
    wide->blit(*ownPicture, platform::PixelRect{0, 0, ownPicture->width(), ownPicture->height()}, 0, 0);
    for (int y = 0; y < wide->height(); ++y) {
      const platform::Pixel column = ownPicture->pixel(8, y);
      for (int x = ownPicture->width(); x < wide->width(); ++x) wide->setPixel(x, y, column);
    }
    shown = wide;
    shownFrame = Rect::make(ownFrame.minX(), ownFrame.minY(), screen->frame.maxX() - ownFrame.minX(), ownFrame.height());
    // The task may outlive this object, so it holds it weakly and looks the copy up again. The
    // panel pointer is captured only for comparison and is not followed.
    platform::MainQueue::asyncAfter(
        kReflowSeconds, [weak = platform::WeakRef<DisplayChanges>(this), main, panelShown = mirror.panel.get(),
                         wideShown = shown, ownFrame, ownPicture, screenThen = screen->frame] {
          auto* self = weak.get();
          if (!self) return;
          const auto& copies = self->needs_.copies.windows();
          const auto found = copies.find(main);
          // The narrow frame goes back only if the same panel still shows the very picture put up
          // here. A later repaint or a new panel therefore wins over this task.
          if (found == copies.end() || found->second.panel.get() != panelShown || !found->second.view ||
              found->second.view->layer().contents != wideShown)
            return;
          const auto screenNow = self->needs_.screenWithID(main);
          if (!screenNow) return;
          // A display that moved meanwhile carried the copy along; its own frame goes with it.
          const Rect placedNow = DodiRerDisplayChangeMath::shiftedWithScreen(ownFrame, screenThen, screenNow->frame);
          found->second.panel->setFrame(placedNow, false);
          found->second.view->setFrame(Rect::make(0, 0, placedNow.width(), placedNow.height()));
          // Scale and contents change together; the wide picture's values would not fit the narrow
          // frame.
          found->second.view->layer().contentsScale = ownPicture->width() / std::max(1.0, placedNow.width());
          found->second.view->layer().contents = ownPicture;
          // Replaces the widened placement noted earlier, so the next repaint reads the copy's own
          // position.
          self->needs_.copies.notePlaced(main, cover::Placement{placedNow, screenNow->frame});
          { platform::LayerTransaction flush; }
          DodiRerDiag::line("MIRROR copy on display " + std::to_string(main) +
                            " back to its own width - the clock shows again");
        });
  }
  mirror.panel->setFrame(shownFrame, false);
  // Notes the frame actually on screen, which is the widened one until the delayed task corrects
  // it.
  needs_.copies.notePlaced(main, cover::Placement{shownFrame, screen->frame});
  if (mirror.view) {
    mirror.view->setFrame(Rect::make(0, 0, shownFrame.width(), shownFrame.height()));
    mirror.view->setWantsLayer(true);
    mirror.view->layer().contentsScale = shown->width() / std::max(1.0, shownFrame.width());
    mirror.view->layer().contents = shown;
  }
  DodiRerDiag::line("MIRROR copy on display " + std::to_string(main) +
                    " repainted onto that bar's last photo as the main one  bar " +
                    DodiRerCoverLooksLogic::colourText(result->bar) + "  onto " +
                    DodiRerCoverLooksLogic::colourText(result->photo) + "  shown at " + needs_.frameText(shownFrame) +
                    "  menus " +
                    (menus.fromBefore ? std::string("from before the change")
                                      : "read " + std::to_string(menus.readMs) + " ms"));
  return true;
}

// Takes a photo of the bar under the copy on a display left after the main one went, stores it,
// and then lets repaintCopyOnNewBar use it. Started with `tries` 1, a failed capture is repeated
// once with 2, and a second failure leaves the copy alone.
void DisplayChanges::photographSurvivorBar(DisplayID screen, int tries) {
  // Runs on a later turn, like the task it stands for, and holds the family weakly.
  platform::MainQueue::async([weak = platform::WeakRef<DisplayChanges>(this), screen, tries] {
    auto* self = weak.get();
    // Checked on the later turn, because the main display may have come back since the call.
    if (!self || !self->mainScreenGone_) return;
    const Needs& needs = self->needs_;
    const auto copy = needs.copies.windows().find(screen);
    if (copy == needs.copies.windows().end() || !copy->second.panel || !copy->second.panel->isVisible()) return;
    const auto display = needs.screenWithID(screen);
    if (!display) return;
    const auto band =
        DodiRerDisplayChangeMath::survivorBandHeight(needs.barHeightPt(display->frame.minX(), display->frame.width()));
    if (!band) return;
    const Rect copyFrame = copy->second.panel->frame();
    // The photo covers only the part of the copy that lies on the display. A copy from 1000 to
    // 1500 on a display ending at 1440 gives a width of 440.
    const double x = std::max(copyFrame.minX(), display->frame.minX());
    const double width = std::min(copyFrame.maxX(), display->frame.maxX()) - x;
    const auto screens = platform::Screens::all();
    // Display frames have y growing upwards, while the capture rectangle counts down from the top
    // of the first screen. A display whose top lies 200 points below that one's gets y = 200.
    const double y = (screens.empty() ? display->frame.maxY() : screens.front().frame.maxY()) - display->frame.maxY();
    // Written as a negation so that a NaN width is refused too.
    if (!(width > kNarrowestSurvivorPhoto)) return;
    const Rect rect = Rect::make(x, y, width, *band);
    std::vector<std::uint32_t> excluding = needs.windowsToExclude();
    // The copies' own windows are left out as well; otherwise the photo would show the copy
    // instead of the bar beneath it.
    std::ranges::copy(needs.copies.windowNumbers(false), std::back_inserter(excluding));
    const Rect frameThen = display->frame;
    needs.capture.set(rect, *display, excluding, false,
                      [weak, screen, tries, rect, frameThen](DodiRerCapture::SetResult result) {
                        auto* self = weak.get();
                        if (!self) return;
                        // A window that could not be excluded counts as a failure, since it may be
                        // in the picture.
                        if (!result || !result->background || result->missedExclusions != 0) {
                          if (tries <= 1) {
                            platform::MainQueue::asyncAfter(kSurvivorRetry, [weak, screen, tries] {
                              if (auto* again = weak.get()) again->photographSurvivorBar(screen, tries + 1);
                            });
                          } else {
                            DodiRerDiag::line("MIRROR photo of display " + std::to_string(screen) +
                                              "'s bar for its copy FAILED - copy kept as it was");
                          }
                          return;
                        }
                        const auto now = self->needs_.screenWithID(screen);
                        // The capture finishes later. The photo is kept only if the main display
                        // is still gone, this display holds the bar and its frame is unchanged;
                        // otherwise it is dropped without another try.
                        if (!self->mainScreenGone_ || self->needs_.barHolderID() != screen || !now ||
                            now->frame != frameThen) {
                          DodiRerDiag::line("MIRROR photo of display " + std::to_string(screen) +
                                            "'s bar dropped - the screens moved or the re-plan came first");
                          return;
                        }
                        // Stored under the key that repaintCopyOnNewBar looks up first, so it has
                        // to be kept before that call. The offset is from the display's right
                        // edge: a photo starting at 1000 on a display ending at 1440 is kept as
                        // -440.
                        self->needs_.keepBarPhoto(
                            cover::BarKey{screen, screen},
                            BarPhoto{result->background, rect.minX() - now->frame.maxX(), rect.width(), std::nullopt});
                        DodiRerDiag::line("MIRROR photo of display " + std::to_string(screen) +
                                          "'s bar taken for its copy (it had none as the main one)");
                        self->repaintCopyOnNewBar(screen, false);
                      });
  });
}

// Puts a trimmed copy of the cover's picture on the resized display while `holder` has the main
// bar. The variant matching the bar's present look must succeed; the other is made if it can be.
void DisplayChanges::copyOnResizedCoverScreen(DisplayID screen, DisplayID holder) {
  const auto& photos = needs_.barPhotos;
  const auto& placedFrame = needs_.placedFrame;
  const platform::ImageRef& tightBright = needs_.pictures.bright();
  const platform::ImageRef& tightDim = needs_.pictures.dim();
  std::optional<BarPhoto> photo;
  bool exact = false;
  // The best match is this bar under this main display, then the holder's bar under itself, then
  // whichever photo of the holder's bar is found first. Only the first counts as exact, and the
  // log says when another stands in.
  if (const auto own = photos.find(cover::BarKey{screen, holder}); own != photos.end()) {
    photo = own->second;
    exact = true;
  } else if (const auto held = photos.find(cover::BarKey{holder, holder}); held != photos.end()) {
    photo = held->second;
  } else if (const auto any = std::ranges::find_if(photos, [&](const auto& e) { return e.first.screen == holder; });
             any != photos.end()) {
    photo = any->second;
  }
  const auto display = needs_.screenWithID(screen);
  const std::string name = "resized display " + std::to_string(screen);
  if (!tightBright || !placedFrame || !display || !photo) {
    std::vector<cover::BarKey> keys;
    for (const auto& [key, each] : photos) keys.push_back(key);
    DodiRerDiag::line("MIRROR no stand-in on " + name + " - no photo of that bar's colours under display " +
                      std::to_string(holder) + " (photos " + cover::BarKey::listed(keys) + ")");
    return;
  }
  if (!exact) {
    DodiRerDiag::line("MIRROR stand-in on " + name + " takes display " + std::to_string(holder) +
                      "'s own bar colours - no photo of its own under that main yet");
  }
  double menusEnd = std::max(placedFrame->minX(), display->frame.minX());
  // The offset is measured from the display's left edge, so 300 on a display starting at 1440
  // gives 1440 + 300 + 8 = 1748. With a notch, or without an offset, the left edge of the cover or
  // display stands.
  if (const auto offset = display->notchRightEdge ? std::nullopt : needs_.menusEnds.sameOwnerOffset())
    menusEnd = display->frame.minX() + *offset + kRepaintInsetPt;
  const bool dimmed = tightDim && needs_.barIsDimmed(*display);
  const ImageRef first = dimmed ? tightDim : tightBright;
  // Both variants go through the same steps with their own picture as the source, so columns and
  // size are worked out alike for each.
  const auto paint = [&](const ImageRef& picture) -> std::optional<Repainted> {
    auto result = repainted(picture, *placedFrame, *display, *photo, menusEnd, std::nullopt);
    if (!result) return std::nullopt;
    if (auto below = belowBandCopy(result->image, picture, result->frame, *display, result->composed, photo->image))
      result->image = below->image;
    return result;
  };
  auto made = paint(first);
  if (!made) {
    DodiRerDiag::line("MIRROR no stand-in on " + name + " - the picture did not fit");
    return;
  }
  // A missing or unfitting second variant is kept as null and does not stop the first from being
  // shown.
  const ImageRef otherPicture = dimmed ? tightBright : tightDim;
  const auto other = otherPicture ? paint(otherPicture) : std::nullopt;
  keepCopyVariants(screen, made->image, other ? other->image : nullptr, dimmed);
  const cover::Mirror& copy = needs_.copies.showPicture(screen, *display, made->frame, made->image,
                                                        made->image->width() / std::max(1.0, made->frame.width()));
  // Needs the panel that showPicture returns, so it can only follow it.
  needs_.matchColour(*copy.panel, *display);
  // The plan records the cover's untrimmed frame, not made->frame, because repaintCopyOnNewBar
  // fits and trims afresh from the planned one.
  needs_.copies.notePlanned(screen, cover::Placement{*placedFrame, display->frame});
  DodiRerDiag::line("MIRROR stand-in on " + name + " (the cover's picture trimmed) at " +
                    needs_.frameText(made->frame) +
                    "  onto " + DodiRerCoverLooksLogic::colourText(made->photo));
}

// Recolours the cover in place on its own bar. Unlike the copies it must keep its exact pixel
// size, and on any failure it keeps its picture and only a line is logged.
void DisplayChanges::repaintCoverOnItsBar(DisplayID screen, DisplayID main, bool justSeen, bool demoted) {
  const auto& placedFrame = needs_.placedFrame;
  const platform::ImageRef& tightBright = needs_.pictures.bright();
  const int tightShownRows = needs_.pictures.shownRows();
  // Done before the checks, so the packed shot's main display is forgotten even when the cover
  // keeps its picture.
  needs_.forgetPackedShotMain();
  const auto display = needs_.screenWithID(screen);
  const std::string keeps = "COVER on display " + std::to_string(screen) +
                            " keeps its picture until the re-shoot - no photo of that bar under display " +
                            std::to_string(main);
  if (!tightBright || !placedFrame || !display) return DodiRerDiag::line(keeps);
  std::optional<BarPhoto> photo;
  if (const auto own = needs_.barPhotos.find(cover::BarKey{screen, main}); own != needs_.barPhotos.end())
    photo = own->second;
  // Only a bar that has just lost the main role may fall back on a likely colour, made into a flat
  // photo.
  if (!photo && demoted) {
    if (const auto colour = needs_.likelyDemotedColour(*display))
      photo = DodiRerBarMeasure::flatBarPhoto(*colour, display->frame, *placedFrame);
  }
  if (!photo) return DodiRerDiag::line(keeps);
  // A photo not taken just now is first passed through startingPhoto, which may give another one
  // for this display and frame.
  if (!justSeen) photo = needs_.startingPhoto(*photo, *display, *placedFrame, demoted);
  const auto result = repainted(tightBright, *placedFrame, *display, *photo, placedFrame->minX(), tightShownRows);
  // The fit may trim or widen a picture. Such a result is refused here, because the cover's new
  // picture has to match the bright one in width and height.
  if (!result || result->image->width() != tightBright->width() || result->image->height() != tightBright->height())
    return DodiRerDiag::line(keeps);
  ImageRef below = result->tall;
  // Without a tall background from repainted, one is built from the photo, or else from the
  // composed band, provided the cover shows rows further down.
  if (!below && tightShownRows > 0) {
    below = tallBase(photo->image, result->composed, result->image->width(), tightShownRows);
  }
  needs_.rebaseCoverPicture(result->image, result->composed, below, display);
  DodiRerDiag::line("COVER on display " + std::to_string(screen) + " repainted onto that bar's last photo under display " +
                    std::to_string(main) + "  bar " + DodiRerCoverLooksLogic::colourText(result->bar) + "  onto " +
                    DodiRerCoverLooksLogic::colourText(result->photo));
}
