// A copy's own picture: which copies want one, holding a new copy out of sight until its first
// photo, the early copy painted onto that bar's last photo, and fitting a picture to a bar.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <cmath>

namespace {

using RGB = DodiRerBarMeasure::RGB;

// Both are in seconds, which gives about 16 polls before the wait runs out. The log lines below
// spell out the 8 s themselves, so they have to change along with the constant.
constexpr double kFirstPhotoWait = 8;
constexpr double kFirstPhotoPoll = 0.5;

// Drops `cut` pixel columns from the left at full height. A cut that is negative or would leave
// nothing gives null, and so does a null picture.
platform::ImageRef croppedFrom(const platform::ImageRef& picture, int cut) {
  if (!picture || cut < 0 || cut >= picture->width()) return nullptr;
  return picture->cropped(cut, 0, picture->width() - cut, picture->height());
}

}  // namespace

// Gathers the evidence and leaves the verdict to the pure rule of the same name. Colours are
// looked up only under the present holder, because a bar's photo taken under another holder is
// filed under a different pair.
bool DodiRerCoverController::wantsOwnPicture(const platform::Screen& screen, const platform::Screen& main,
                                             const std::optional<platform::Value>& mainChoice) const {
  DodiRerCoverLooksLogic::OwnPictureEvidence evidence;
  const auto id = displayID(screen);
  const auto mainID = displayID(main);
  // Without both ids the screens are compared by frame, but the answer is then no in either case,
  // since the rule also refuses unknown ids.
  evidence.isMainScreen = id && mainID ? *id == *mainID : screen.frame == main.frame;
  evidence.idsKnown = id && mainID;
  // Leaving here is what allows `*id` and `*mainID` to be read below.
  if (evidence.isMainScreen || !evidence.idsKnown) return DodiRerCoverLooksLogic::wantsOwnPicture(evidence);
  evidence.mainChoiceKnown = mainChoice.has_value();
  const auto& differs = colourLooks_->barColourDiffers();
  if (const auto recorded = differs.find(BarKey{*id, *mainID}); recorded != differs.end())
    evidence.recordedDiffers = recorded->second;
  const auto holder = barHolderID();
  // The middle-row median of a bar's last photo, or none without a holder or without a photo for
  // that pair.
  const auto colourOf = [&](DisplayID bar) -> std::optional<RGB> {
    if (!holder) return std::nullopt;
    const auto photo = lastBarPhotos.find(BarKey{bar, *holder});
    return photo == lastBarPhotos.end() ? std::nullopt : DodiRerBarMeasure::midRowMedianRGB(photo->second.image);
  };
  const auto mainColour = colourOf(*mainID);
  if (const auto own = colourOf(*id); own && mainColour) evidence.barPhotos = std::pair(*own, *mainColour);
  // A remembered start colour is of use only next to the main bar's measured colour, so it isn't
  // looked up without one.
  if (holder && mainColour) {
    if (const auto start = rememberedStartColour(screen)) evidence.startAgainstMain = std::pair(*start, *mainColour);
  }
  const auto copyChoice = DodiRerCoverFill::wallpaperChoice(*id);
  evidence.copyChoiceKnown = copyChoice.has_value();
  // Two unknown wallpapers do not count as equal.
  evidence.choicesEqual = mainChoice && copyChoice && *mainChoice == *copyChoice;
  return DodiRerCoverLooksLogic::wantsOwnPicture(evidence);
}

// Hides a copy until its first photo comes and starts the polling. A copy that has its own picture
// or an early copy is left visible. An id stays in firstPhotoHeld when the wait runs out, so as
// long as it is there the copy isn't hidden a second time.
void DodiRerCoverController::holdCopyForFirstPhoto(DisplayID id) {
  if (ownMirrorPictures.contains(id) || earlyCopies.contains(id) || firstPhotoHeld.contains(id)) return;
  firstPhotoHeld.insert(id);
  firstPhotoHoldUntil[id] = platform::Clock::now() + kFirstPhotoWait;
  // The panel is made transparent but stays in `mirrors`, so it can be shown again without being
  // rebuilt.
  if (const auto mirror = mirrors.find(id); mirror != mirrors.end() && mirror->second.panel)
    mirror->second.panel->setAlphaValue(0);
  DodiRerDiag::line("MIRROR copy on display " + std::to_string(id) + " waits for its first photo, at most 8 s");
  tryFirstPhoto(id);
}

// One delayed poll that queues the next one itself. It asks for the pictures again until the
// deadline passes, and then lets the copy be shown without a photo.
void DodiRerCoverController::tryFirstPhoto(DisplayID id) {
  platform::MainQueue::asyncAfter(kFirstPhotoPoll, [weak = platform::WeakRef<DodiRerCoverController>(this), id] {
    auto* self = weak.get();
    if (!self) return;
    const auto deadline = self->firstPhotoHoldUntil.find(id);
    // The deadline entry doubles as the sign that the wait is still on: once it has been removed,
    // the next poll ends the chain.
    if (deadline == self->firstPhotoHoldUntil.end()) return;
    if (platform::Clock::now() < deadline->second) {
      self->refreshOwnMirrorPictures();
      self->tryFirstPhoto(id);
      return;
    }
    // Removed before syncMirrors, so that the copies are updated with this one no longer waiting.
    // The 12 s colour watch then follows the copy that was shown without its photo.
    self->firstPhotoHoldUntil.erase(deadline);
    DodiRerDiag::line("MIRROR copy on display " + std::to_string(id) + " stops waiting - no photo in 8 s");
    self->syncMirrors();
    self->watchCopyColours(12);
  });
}

std::optional<DodiRerCoverController::FramedPicture> DodiRerCoverController::earlyCopy(
    DisplayID id, const platform::Screen& screen, const platform::Screen& main, const platform::ImageRef& base,
    const platform::Rect& frame) {
  const auto mainID = displayID(main);
  if (!mainID || !base) return std::nullopt;
  // With no known holder the main display takes that role, so a photo filed under it can still be
  // found.
  const DisplayID holder = barHolderID().value_or(*mainID);
  std::optional<BarPhoto> photo;
  if (const auto last = lastBarPhotos.find(BarKey{id, holder}); last != lastBarPhotos.end()) {
    photo = last->second;
  } else {
    const auto start = rememberedStartColour(screen);
    if (!start) return std::nullopt;
    // A remembered photo is preferred; a flat one in the start colour is made only if there is
    // none.
    photo = rememberedDemotedPhoto(*start, screen, frame);
    if (!photo) photo = DodiRerBarMeasure::flatBarPhoto(*start, screen.frame, frame);
    if (!photo) return std::nullopt;
  }
  // The stored copy is used again only while base, photo and planned frame are all the same. It is
  // keyed on the planned frame, because the painted frame returned with it can differ. This comes
  // before wantsOwnPicture, so a hit skips that question.
  if (const auto made = earlyCopies.find(id); made != earlyCopies.end() && made->second.base == base &&
                                              made->second.photo == photo->image && made->second.planned == frame)
    return FramedPicture{made->second.image, made->second.frame};
  if (!wantsOwnPicture(screen, main, DodiRerCoverFill::wallpaperChoice(*mainID))) return std::nullopt;
  const auto painted = repainted(base, frame, screen, *photo, std::nullopt, std::nullopt);
  if (!painted || !painted->image) return std::nullopt;
  platform::ImageRef image = painted->image;
  // An optional refinement: if it yields nothing, the plain repaint is used.
  const auto below = belowBandCopy(painted->image, base, painted->frame, screen, painted->composed, photo->image);
  if (below && below->image) image = below->image;
  earlyCopies[id] = EarlyCopy{base, photo->image, frame, image, painted->frame};
  std::string line = "MIRROR early copy for display " + std::to_string(id) +
                     " - main picture repainted onto that bar's last photo  bar " +
                     DodiRerCoverLooksLogic::colourText(painted->bar) + "  onto " +
                     DodiRerCoverLooksLogic::colourText(painted->photo) + "  picture w " +
                     std::to_string(static_cast<long long>(painted->frame.width())) + " pt from " +
                     std::to_string(static_cast<long long>(painted->frame.minX()));
  if (below && below->image) line += "  below its band too (" + std::to_string(below->rows) + " rows)";
  DodiRerDiag::line(line);
  return FramedPicture{image, painted->frame};
}

// Makes a picture start where the bar's visible part starts, in two steps: trim what hangs off the
// screen's left edge, then move the left edge to the menus' end. `plain` gets the same pixel cuts
// as `picture`, so both need the same pixel size, which plainForCopy checks.
std::optional<DodiRerCoverController::FittedPicture> DodiRerCoverController::fitToBar(
    const platform::ImageRef& picture, const platform::ImageRef& plain, const platform::Rect& frame,
    const platform::Screen& screen, std::optional<double> menusEnd) {
  if (!picture || picture->isEmpty()) return std::nullopt;
  FittedPicture fitted{picture, plain, frame};
  // For a 400 px picture framed 1420 to 1620 on a screen starting at 1440, 20 pt hang over: 40 px
  // are cut and the frame becomes 1440 to 1620.
  const double over = screen.frame.minX() - frame.minX();
  if (over > 0) {
    const auto cut = DodiRerCoverLooksLogic::leftTrimPixels(picture->width(), over, frame.width());
    if (!cut) return std::nullopt;
    fitted.picture = croppedFrom(picture, *cut);
    if (!fitted.picture) return std::nullopt;
    fitted.plain = plain ? croppedFrom(plain, *cut) : nullptr;
    fitted.frame = platform::Rect::make(screen.frame.minX(), frame.minY(), frame.width() - over, frame.height());
  }
  // On a screen with a notch only the trim applies; the menus' end is not considered.
  if (screen.notchRightEdge) return fitted;
  // An end given by the caller wins; the provider is asked only when there is none.
  if (!menusEnd) menusEnd = menusEndOnBar(screen, menusEndsProvider ? menusEndsProvider() : std::vector<double>{});
  if (!menusEnd) return fitted;
  const double end = *menusEnd;
  const platform::Rect at = fitted.frame;
  // The picture starts right of the menus and would leave a gap. With a frame from 1500 to 1700
  // and an end at 1480, it is widened by 20 pt and framed 1480 to 1700; the right edge stays put.
  if (at.minX() > end) {
    const double pxPerPt = fitted.picture->width() / at.width();
    auto widened = DodiRerBarPicture::widenLeft(fitted.picture, at.minX() - end, pxPerPt);
    if (!widened) return std::nullopt;
    if (fitted.plain) fitted.plain = DodiRerBarPicture::widenLeft(fitted.plain, at.minX() - end, pxPerPt);
    fitted.picture = std::move(widened);
    fitted.frame = platform::Rect::make(end, at.minY(), at.maxX() - end, at.height());
    return fitted;
  }
  // Here the picture starts at or left of the end. If no cut comes back, the picture is kept as it
  // is rather than given up.
  const auto cut = DodiRerBarPicture::cutLeft(fitted.picture, at, end);
  if (!cut) return fitted;
  if (fitted.plain) {
    const auto plainCut = DodiRerBarPicture::cutLeft(fitted.plain, at, end);
    // A plain picture that couldn't be cut alike is dropped, since it would no longer line up with
    // the cut one.
    fitted.plain = plainCut ? plainCut->image : nullptr;
  }
  fitted.picture = cut->image;
  fitted.frame = cut->frame;
  return fitted;
}

platform::ImageRef DodiRerCoverController::plainForCopy(const platform::ImageRef& bright,
                                                        const platform::ImageRef& background) {
  if (!bright || !background) return nullptr;
  return background->width() == bright->width() && background->height() == bright->height() ? background : nullptr;
}

// Forgets when detached screens were first seen, so a display that comes back gets a fresh entry
// instead of its old time.
void DodiRerCoverController::pruneScreenFirstSeen() {
  std::set<DisplayID> attached;
  for (const auto& screen : platform::Screens::all()) {
    if (const auto id = displayID(screen)) attached.insert(*id);
  }
  std::erase_if(screenFirstSeen, [&](const auto& entry) { return !attached.contains(entry.first); });
}
