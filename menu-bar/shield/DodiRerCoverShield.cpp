// What the cover gives its overflow shield: the patch panel it is shown in and pictures of the
// empty bar cut from the cover's own photographs and copies.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPictures.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Window.h"

#include <cmath>

namespace {

using Controller = DodiRerCoverController;
using platform::ImageRef;
using platform::Rect;

int rounded(double x) { return static_cast<int>(std::lround(x)); }

// Touching edges count as spanned.
bool spans(double left, double right, const Rect& frame) { return left <= frame.minX() && right >= frame.maxX(); }

// The top rows of a picture of a stretch starting at `leftPt`, `pxPerPt` wide per point,
// cut at the frame; none when it runs past the picture's right edge.
ImageRef cropAcross(const ImageRef& image, double leftPt, double pxPerPt, const Rect& frame, double bandPt) {
  if (!image || image->isEmpty()) return nullptr;
  // Points become pixels from the picture's left edge: a stretch starting at 1000 with 2 pixels
  // per point and a frame at 1200, 30 wide, gives x 400 and w 60.
  const int x = rounded((frame.minX() - leftPt) * pxPerPt);
  // A very narrow frame still gets one column. The height, unlike the width, is cut down to what
  // the picture has.
  const int w = std::max(rounded(frame.width() * pxPerPt), 1);
  const int h = std::min(rounded(bandPt * pxPerPt), image->height());
  if (x < 0 || h <= 0 || x + w > image->width()) return nullptr;
  return image->cropped(x, 0, w, h);
}

// True when the packed cover's own photo is of this display and the display's frame has not
// changed since. The two sources below then stand back and leave the picture to fromPackedPhoto().
bool ownsPackedPhoto(const Controller& cover, Controller::DisplayID id, const platform::Screen& screen) {
  return cover.packed().shot().screenID == id && cover.packed().shot().screenFrame == screen.frame;
}

// The last photo the colour family took of this screen's bar.
ImageRef shieldFromOwnBar(const Controller& cover, const Rect& frame, double bandPt, const platform::Screen& screen) {
  const auto id = BarLookup::displayID(screen);
  if (!cover.packed().state() || !id || ownsPackedPhoto(cover, *id, screen)) return nullptr;
  const auto holder = BarLookup::barHolderID();
  if (!holder) return nullptr;
  // Photos are kept by display and bar holder together, so one taken under another holder is not
  // found here.
  const auto found = cover.lastBarPhotos().find(cover::BarKey{*id, *holder});
  if (found == cover.lastBarPhotos().end()) return nullptr;
  const auto& photo = found->second;
  // The photo's place is stored relative to the screen's right edge: with maxX at 1920 and
  // fromRight at -600 it starts at 1320. If it is 600 points wide and its image 1200 pixels, the
  // crop runs at 2 pixels per point.
  const double left = screen.frame.maxX() + photo.fromRight;
  if (!(photo.width > 0) || !spans(left, left + photo.width, frame) || !photo.image) return nullptr;
  return cropAcross(photo.image, left, photo.image->width() / photo.width, frame, bandPt);
}

// The copy of the cover shown on this display.
ImageRef shieldFromCopy(const Controller& cover, const Rect& frame, double bandPt, const platform::Screen& screen) {
  const auto id = BarLookup::displayID(screen);
  if (!cover.packed().state() || !id || ownsPackedPhoto(cover, *id, screen)) return nullptr;
  const auto found = cover.copyWindows().windows().find(*id);
  if (found == cover.copyWindows().windows().end() || !found->second.panel || !found->second.view) return nullptr;
  const auto& copy = *found->second.panel;
  // A copy that is ordered out or fully transparent may hold an old picture, so it is passed over.
  if (!copy.isVisible() || copy.alphaValue() == 0) return nullptr;
  const ImageRef picture = found->second.view->layer().contents;
  if (!picture || picture->isEmpty()) return nullptr;
  const Rect placed = copy.frame();
  if (!(placed.width() > 0) || !spans(placed.minX(), placed.maxX(), frame)) return nullptr;
  // The scale comes from the picture and the panel's width, not from the screen, because the layer
  // stretches its contents to the panel.
  return cropAcross(picture, placed.minX(), picture->width() / placed.width(), frame, bandPt);
}

// The main cover's own background cut at the frame, for a photo whose reveal state the plan missed.
ImageRef shieldFromRecolouredCover(const Controller& cover, const Rect& frame, double bandPt, double scale) {
  if (!cover.packedPictures().background() || !cover.panel()) return nullptr;
  const Rect placed = cover.panel()->frame();
  if (!spans(placed.minX(), placed.maxX(), frame)) return nullptr;
  return cropAcross(cover.packedPictures().background(), placed.minX(), scale, frame, bandPt);
}

// The caller must have checked that the packed state exists, as it is dereferenced at once. The
// plain crop is taken first and must succeed; the steps after it only replace it with a version
// nearer to how the bar looks now.
ImageRef fromPackedPhoto(const Controller& cover, const Rect& frame, double bandPt, bool dimmed) {
  const auto& tight = *cover.packed().state();
  ImageRef picture = OverflowShield::cropRegion(tight.background, tight.region, tight.scale, frame, bandPt);
  if (!picture) return nullptr;
  bool replaced = false;
  // The photo was taken in another reveal state than the plan assumed, and that state still holds,
  // so the cover's recoloured background fits better than the raw photo.
  if (cover.packed().shot().revealed != cover.packed().shot().planRevealed &&
      cover.packed().shot().revealed == cover.barBrightness().desktopRevealed()) {
    if (auto recoloured = shieldFromRecolouredCover(cover, frame, bandPt, tight.scale)) {
      picture = std::move(recoloured);
      replaced = true;
    }
  }
  // Dimming ends the work when it succeeds, so a picture is not darkened a second time for the
  // reveal. If it fails, the reveal step below still gets its chance.
  if (dimmed && cover.packedPictures().dimBackground()) {
    if (auto darker = DodiRerBarPicture::darkenedBar(picture)) return darker;
  }
  // This is for a plan made before the desktop was revealed, on a screen recorded as one whose bar
  // darkens then. A picture taken from the recoloured cover is left as it is.
  if (!replaced && cover.barBrightness().desktopRevealed() && !cover.packed().shot().planRevealed) {
    const auto& revealDarkens = cover.barBrightness().revealDarkens();
    const auto darkens = revealDarkens.find(cover.barBrightness().revealKey(tight.inputs.screen));
    if (darkens != revealDarkens.end() && darkens->second) {
      if (auto revealed = DodiRerBarPicture::revealedPicture(picture, picture)) return revealed;
    }
  }
  return picture;
}

}  // namespace

Controller::BarPatch DodiRerCoverController::makeBarPatchPanel(const platform::Screen& screen) {
  // The 1 by 1 frame is a placeholder; OverflowShield::show() sets the real one before it orders
  // the panel to the front.
  auto made =
      std::make_unique<DodiRerCoverPanel>(platform::Rect::make(0, 0, 1, 1), platform::WindowStyle::nonactivatingPanel);
  made->setOpaque(true);
  made->setBackgroundColor(platform::DynamicColor(platform::Color::clear()));
  BarLookup::matchColour(*made, screen);
  made->setLevel(cover::kBarPanelLevel);
  // The panel has to take mouse events for a press to reach onMouseDown below. It also stays up
  // while the application is inactive, which is when other applications' bars are showing.
  made->setIgnoresMouseEvents(false);
  made->setHidesOnDeactivate(false);
  made->setBecomesKeyOnlyIfNeeded(true);
  made->setHasShadow(false);
  made->setCollectionBehavior(cover::kBarPanelCollection);

  auto content = std::make_unique<DodiRerCoverView>(platform::Rect::make(0, 0, 1, 1));
  content->setWantsLayer(true);
  content->layer().contentsGravity = platform::ContentsGravity::resize;
  content->layer().contentsScale = screen.backingScaleFactor;
  content->setToolTip(cover::kBarPanelToolTip);
  // The handler lives in the view, which may outlast this controller, so it holds the controller
  // weakly and a late press does nothing.
  platform::WeakRef<DodiRerCoverController> weak(this);
  // A press anywhere on the patch counts as a click on the cover; the release is the press's.
  content->onMouseDown = [weak](platform::Point, bool) {
    auto* self = weak.get();
    if (self && self->hooks.onClicked) self->hooks.onClicked();
  };
  content->onMouseUp = [](platform::Point, bool) {};
  // The panel takes ownership of the view. The patch carries a plain pointer to it, which is good
  // only as long as the panel lives.
  auto& view = static_cast<DodiRerCoverView&>(made->setContentView(std::move(content)));
  return BarPatch{std::move(made), &view};
}

// Sources are tried from the most specific to this bar to the most general. No picture is not an
// error: the shield then turns to its own backdrop and to the wallpaper fill. The text beside the
// picture ends up in the shield's log line.
std::optional<cover::ShieldPicture> DodiRerCoverController::shieldPictureFromCover(
    const platform::Rect& frame, double bandPt, const platform::Screen& screen) const {
  if (auto picture = shieldFromOwnBar(*this, frame, bandPt, screen)) {
    return cover::ShieldPicture{std::move(picture), "its own bar's photo"};
  }
  if (auto picture = shieldFromCopy(*this, frame, bandPt, screen)) {
    return cover::ShieldPicture{std::move(picture), "the copy on its bar"};
  }
  const bool dimmed = brightness_->barIsDimmed(screen);
  if (packed_->state()) {
    if (auto picture = fromPackedPhoto(*this, frame, bandPt, dimmed)) {
      return cover::ShieldPicture{std::move(picture), "tight photo"};
    }
  }
  return std::nullopt;
}
