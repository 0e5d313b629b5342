/*
 * Keeps one panel over the system's overflow arrow and fills it with a picture of the empty bar.
 * show() takes the picture from the cover, else from a stored photograph of the bar, else from the
 * wallpaper fill, and refuses when none of them serves. refreshBackdrop() takes that photograph
 * asynchronously, and a later show() uses it while the mode, the store stamp, the display options
 * and the reveal state still match. hide() keeps the panel for the next show(), while
 * retirePanel() gives it up.
 */
#include "menu-bar/shield/OverflowShield.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/cover/DodiRerCoverFill.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerDesktopReveal.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <fmt/format.h>

#include <cmath>

namespace {

using platform::ImageRef;
using platform::Rect;

// Taller bands than this many device pixels are beyond what the shield is made for.
constexpr double kMostBandPixels = 64;

int rounded(double x) { return static_cast<int>(std::lround(x)); }

// 850 is written "850.0", 850.25 "850.25".
std::string decimal(double x) {
  std::string text = fmt::format("{}", x);
  // The n in the set leaves "inf" and "nan" as they are, and the e does the same for exponents.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// The band the shield covers on a bar of height h: the measured bars keep their cover band.
double shieldBand(double h) {
  // Half a point of tolerance: 33.5 still gets 25, while 34 is returned whole.
  if (std::abs(h - 33) <= 0.5) return 25;
  if (std::abs(h - 39) <= 0.5) return 29;
  return h;
}

cover::DisplayOptions displayOptionsNow() {
  return {platform::Workspace::accessibilityDisplayShouldReduceTransparency(),
          platform::Workspace::accessibilityDisplayShouldIncreaseContrast()};
}

bool anyDisplayOption(const cover::DisplayOptions& options) {
  return options.reduceTransparency || options.increaseContrast;
}

std::optional<platform::Screen> firstScreen() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

// Whether the middle of a global frame lies on this screen's part of global space.
bool onScreensBar(const Rect& frame, const platform::Screen& screen) {
  const auto first = firstScreen();
  // The frame counts y downwards from the top of the first screen, while screen frames count
  // upwards. With the first screen's maxY at 1080 and this one's at 900 the offset is 180, so a
  // screen 900 high holds middles from 180 up to 1080.
  const double topOffset = (first ? first->frame.maxY() : screen.frame.maxY()) - screen.frame.maxY();
  const double midX = frame.midX();
  const double midY = frame.midY();
  // The right and bottom limits are left out, so a middle on the edge between two screens belongs
  // to one of them.
  return midX >= screen.frame.minX() && midX < screen.frame.maxX() && midY >= topOffset &&
         midY < topOffset + screen.frame.height();
}

bool spans(double left, double right, const Rect& frame) { return left <= frame.minX() && right >= frame.maxX(); }

// Across, the whole frame must lie in the region; in height its middle is enough.
bool backdropHolds(const cover::ShieldBackdrop& backdrop, const Rect& frame) {
  const Rect& region = backdrop.region;
  const double midY = frame.midY();
  return spans(region.minX(), region.maxX(), frame) && region.minY() <= midY && midY <= region.maxY();
}

// Stands in the saved contents for a layer that had none, so that "nothing saved" and
// "saved: no contents" stay apart.
const ImageRef& noContentsMarker() {
  // One static picture, so that restoreDesktopContents() can recognise it by comparison.
  static const ImageRef marker = platform::Image::make(0, 0);
  return marker;
}

}  // namespace

OverflowShield::OverflowShield(Needs needs) : needs_(std::move(needs)) {}

OverflowShield::~OverflowShield() = default;

ImageRef OverflowShield::cropRegion(const ImageRef& image, const Rect& region, double scale, const Rect& frame,
                                    double bandPt) {
  if (!image || image->isEmpty()) return nullptr;
  // The strip starts at the region's top, so its height of 1 asks just that the region be at least
  // a point high; the frame's own y plays no part.
  const Rect strip = Rect::make(frame.minX(), region.minY(), frame.width(), 1);
  if (!(strip.minX() >= region.minX() && strip.maxX() <= region.maxX() && strip.minY() >= region.minY() &&
        strip.maxY() <= region.maxY())) {
    return nullptr;
  }
  // With a region starting at 0, scale 2, a frame at 850 that is 30 wide and a band of 25, the cut
  // is x 1700, w 60, h 50. A band taller than the image gives no picture rather than a shorter
  // one.
  const int x = rounded((frame.minX() - region.minX()) * scale);
  const int w = rounded(frame.width() * scale);
  const int h = rounded(bandPt * scale);
  if (w <= 0 || h <= 0 || x < 0 || x + w > image->width() || h > image->height()) return nullptr;
  return image->cropped(x, 0, w, h);
}

bool OverflowShield::show(const std::optional<platform::Rect>& frame, const platform::Screen& screen,
                          bool preserveExistingOnFailure) {
  // Every refusal goes through here before the panel is touched, so with preserveExistingOnFailure
  // the shield already up stays as it was.
  const auto refuse = [&](std::string why) {
    lastRefusal_ = std::move(why);
    if (!preserveExistingOnFailure) hide();
    return false;
  };
  // The shield goes with the packed cover or with no cover; the plain cover has its own edge.
  if (needs_.plainCoverUp()) return refuse("the plain cover is up");
  if (!frame) return refuse("Apple's chevron has no frame");
  const auto barHeight = needs_.barHeightPt(screen);
  if (!(frame->width() >= 1) || !(frame->height() >= 1) || !barHeight) return refuse("no band for this bar");
  const double h = *barHeight;
  const double scale = screen.backingScaleFactor;
  const double band = shieldBand(h);
  // A 39-point bar has a band of 29, or 58 pixels at scale 2, and passes. A 37-point bar keeps its
  // full height, 74 pixels, and is refused.
  if (band * scale > kMostBandPixels) return refuse("no band for this bar");
  const auto id = needs_.displayID(screen);
  if (!id || !onScreensBar(*frame, screen)) return refuse("Apple's chevron is on another screen's bar");
  // A band as tall as the bar stops one device pixel short, so the bar's bottom edge shows.
  const double usedBand = band >= h ? band - 1 / scale : band;

  needs_.fill.setMode(needs_.currentMode());
  ImageRef picture;
  std::string source;
  if (auto fromCover = needs_.pictureFromCover(*frame, usedBand, screen)) {
    picture = std::move(fromCover->image);
    source = std::move(fromCover->source);
  } else if ((picture = fromBackdrop(*frame, usedBand))) {
    source = needs_.packedCoverUp() ? "tight photo" : "band photo";
  } else {
    // The wallpaper fill comes last, so its gap is the one failure to find a picture that refuses
    // the show.
    const auto outcome = needs_.fill.image(CoverRegion{frame->minX(), frame->maxX(), band}, screen);
    if (const auto* gap = outcome.asGap()) {
      return refuse(std::string("no photo (Screen Recording ") +
                    (platform::ScreenCapture::preflightAccess() ? "on" : "off") + "), wallpaper model: " + gap->printed());
    }
    picture = *outcome.asPicture();
    source = "wallpaper model";
  }

  DodiRerCoverPanel& shield = ensurePanel(screen);
  // Screen coordinates count upwards here, so the band hangs from the screen's top edge: maxY 1080
  // and a band of 25 give y 1055. Of the arrow's frame only x and width are used.
  const Rect placed = Rect::make(frame->minX(), screen.frame.maxY() - band, frame->width(), band);
  shield.setFrame(placed, false);
  placedFrame_ = placed;
  placedScreen_ = cover::PlacedScreen{*id, screen.frame};
  if (view_) {
    // The view is pushed up against the panel's top: a 24-point band at scale 2 uses 23.5, so the
    // view starts at 0.5 and the lowest pixel row stays bare.
    view_->setFrame(Rect::make(0, band - usedBand, placed.width(), usedBand));
    view_->layer().contentsScale = scale;
  }

  std::optional<DodiRerGlyphBoxes::FootFade> fade;
  // Bars with a shorter measured band get no fade. A 24-point bar at scale 2 has 48 rows and fades
  // from row 38; a 16-point bar at scale 1 would start at 15 of 16 rows, too near the end, and
  // gets none.
  if (band >= h) {
    const int rows = rounded(h * scale);
    const int start = std::max(rounded((h * 0.5 + 7) * scale), 0);
    if (rows - 2 >= start) fade = DodiRerGlyphBoxes::FootFade{start, rows, scale};
  }
  // The fade is remembered even while the full-screen cover suppresses it, so that
  // followFullScreenCover() can put it back.
  footFade_ = fade;
  if (view_) {
    const auto shown = needs_.fullScreenCoverShown() ? std::nullopt : fade;
    if (view_->footFade != shown) {
      view_->footFade = shown;
      view_->updateFootMask();
    }
    view_->layer().contents = picture;
  }
  shield.orderFrontRegardless();

  // A redraw at the same frame is not logged, so the log shows appearances and moves.
  if (!(showing_ && frame_ == *frame)) {
    DodiRerDiag::line("SHIELD shown  x " + decimal(frame->minX()) + "  from " + source);
  }
  showing_ = true;
  frame_ = *frame;
  return true;
}

// The panel keeps its last picture. onHidden is called even when nothing was showing, so its
// receiver must bear repeated calls.
void OverflowShield::hide() {
  if (showing_) DodiRerDiag::line("SHIELD hidden");
  if (panel_) panel_->orderOut();
  showing_ = false;
  frame_.reset();
  if (needs_.onHidden) needs_.onHidden();
}

void OverflowShield::redrawOn(const platform::Screen& screen) {
  // A redraw that fails leaves the old picture up instead of uncovering the arrow.
  if (showing_ && frame_) (void)show(frame_, screen, true);
}

DodiRerCoverPanel& OverflowShield::ensurePanel(const platform::Screen& screen) {
  // A reused panel may be going to another screen, so its colours are matched again.
  if (panel_) {
    needs_.matchColour(*panel_, screen);
    return *panel_;
  }
  cover::BarPatch made = needs_.makePanel(screen);
  panel_ = std::move(made.panel);
  view_ = made.view;
  return *panel_;
}

void OverflowShield::retirePanel() {
  // view_ points into the panel's content, so it is cleared before the panel goes.
  view_ = nullptr;
  if (!panel_) return;
  panel_->close();
  // A take-down reached from the panel's own click handler must not free it under its feet.
  platform::MainQueue::async([gone = std::shared_ptr<DodiRerCoverPanel>(std::move(panel_))] {});
}

// A backdrop is used only while everything that shaped it still holds.
bool OverflowShield::backdropMatchesNow(const cover::ShieldBackdrop& backdrop) const {
  // A backdrop without a store stamp never matches.
  return backdrop.mode == needs_.currentMode() && backdrop.storeStamp &&
         *backdrop.storeStamp == needs_.fill.storeStamp() && backdrop.displayOptions == displayOptionsNow();
}

ImageRef OverflowShield::fromBackdrop(const Rect& frame, double bandPt) const {
  if (anyDisplayOption(displayOptionsNow()) || !backdrop_) return nullptr;
  const auto& backdrop = *backdrop_;
  if (!backdropMatchesNow(backdrop) || !backdropHolds(backdrop, frame)) return nullptr;
  // A photo of the other reveal state shows the bar in the wrong shade, so it is not used even
  // when everything else matches.
  if (backdrop.shotRevealed != needs_.desktopRevealed()) return nullptr;
  return cropRegion(backdrop.image, backdrop.region, backdrop.scale, frame, bandPt);
}

// Says whether a new photograph is worth taking. Without screen capture access, or with a display
// option on that rules backdrops out, the answer is no.
bool OverflowShield::needsBackdrop(const std::optional<platform::Rect>& frame) {
  // The packed cover has its own photo.
  if (needs_.packedCoverUp() || !platform::ScreenCapture::preflightAccess()) return false;
  if (anyDisplayOption(displayOptionsNow())) return false;
  if (!backdrop_ || !backdropMatchesNow(*backdrop_)) return true;
  // With no frame known, coverage cannot be judged and the reveal state alone decides. A backdrop
  // that does not reach the given frame is always replaced.
  if (!frame || backdropHolds(*backdrop_, *frame)) return backdrop_->shotRevealed != needs_.desktopRevealed();
  return true;
}

void OverflowShield::refreshBackdrop(const platform::Screen& screen, std::function<void(bool)> completion) {
  const auto answer = [&completion](bool stored) {
    if (completion) completion(stored);
  };
  // One capture runs at a time; a second request is answered with false instead of being queued.
  if (backdropInFlight_ || !platform::ScreenCapture::preflightAccess()) return answer(false);
  // Less than a point between the screen's top and its visible area means that no bar is standing
  // there to photograph.
  if (!(screen.frame.maxY() - screen.visibleFrame.maxY() >= 1)) return answer(false);
  const auto height = needs_.barHeightPt(screen);
  const auto id = needs_.displayID(screen);
  if (!height || !id) return answer(false);
  const auto bounds = platform::Screens::displayBounds(*id);
  if (!bounds) return answer(false);
  // Set after the last early return, so a refused request cannot leave the flag standing and block
  // later ones.
  backdropInFlight_ = true;
  const Rect band = Rect::make(bounds->minX(), bounds->minY(), bounds->width(), *height);
  // The capture may finish after the shield is gone; the result is then dropped and the completion
  // is not called.
  platform::WeakRef<OverflowShield> weak(this);
  needs_.capture.set(band, screen, needs_.windowsToExclude(), false,
                     [weak, band, completion = std::move(completion)](DodiRerCapture::SetResult result) {
                       auto* self = weak.get();
                       if (!self) return;
                       self->backdropInFlight_ = false;
                       if (!result) {
                         if (completion) completion(false);
                         return;
                       }
                       // The mode, stamp, options and reveal state are read when the capture comes
                       // back, not when it was asked for.
                       self->backdrop_ = cover::ShieldBackdrop{result->background,
                                                               band,
                                                               result->scale,
                                                               self->needs_.currentMode(),
                                                               self->needs_.fill.storeStamp(),
                                                               displayOptionsNow(),
                                                               DodiRerDesktopReveal::readNow(),
                                                               platform::Clock::now()};
                       if (completion) completion(true);
                     });
}

void OverflowShield::forgetBackdrops() {
  backdrop_.reset();
  otherStateBackdrop_.reset();
}

void OverflowShield::followDesktopReveal(bool revealed, platform::Date now) {
  // The photo of the state being left is set aside for the way back, and the one set aside earlier
  // returns to use. Each is then checked against the state it is now meant for, so one in the
  // wrong slot or too old can be dropped.
  std::swap(backdrop_, otherStateBackdrop_);
  if (backdrop_ && !DodiRerBarDimLogic::backdropStays(backdrop_->shotRevealed, backdrop_->shotAt, revealed, now))
    backdrop_.reset();
  if (otherStateBackdrop_ && !DodiRerBarDimLogic::backdropStays(otherStateBackdrop_->shotRevealed,
                                                                otherStateBackdrop_->shotAt, !revealed, now))
    otherStateBackdrop_.reset();
}

// Returns the panel, still owned by the shield, only when it is visible and a fill was given.
DodiRerCoverPanel* OverflowShield::followFullScreenCover(bool visible, const ImageRef& fullScreenFill) {
  // The solid bar has no foot to fade into; the desktop picture gets its back.
  const auto fade = visible ? std::nullopt : footFade_;
  if (view_ && view_->footFade != fade) {
    view_->footFade = fade;
    view_->updateFootMask();
  }
  if (!panel_ || !panel_->isVisible()) return nullptr;
  if (visible && fullScreenFill && view_) {
    // Saved once: on a second call the layer already holds the full-screen fill, and saving that
    // would lose the desktop picture.
    if (!desktopContents_) {
      const ImageRef& contents = view_->layer().contents;
      desktopContents_ = contents ? contents : noContentsMarker();
    }
    view_->layer().contents = fullScreenFill;
  }
  // The shield takes presses only while the full-screen cover is visible.
  panel_->setIgnoresMouseEvents(!visible);
  return fullScreenFill ? panel_.get() : nullptr;
}

void OverflowShield::restoreDesktopContents() {
  if (!desktopContents_) return;
  // The marker turns back into no contents, so a layer that began empty ends empty.
  if (view_) view_->layer().contents = desktopContents_ == noContentsMarker() ? nullptr : desktopContents_;
  desktopContents_.reset();
}

void OverflowShield::notePlaced(const platform::Rect& frame, const cover::PlacedScreen& screen) {
  placedFrame_ = frame;
  placedScreen_ = screen;
}
