// A copy's own picture: which copies want one, holding a new copy out of sight until its first
// photo, the early copy painted onto that bar's last photo, and fitting a picture to a bar.

#include "menu-bar/copies/FirstPhotos.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverFill.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <cmath>
#include <string>

namespace {

using RGB = DodiRerBarMeasure::RGB;

// The log lines below spell out 8 s as text, so they have to change together with this value.
constexpr double kFirstPhotoWait = 8;
constexpr double kFirstPhotoPoll = 0.5;

platform::ImageRef croppedFrom(const platform::ImageRef& picture, int cut) {
  // A cut as wide as the picture is refused, so a crop keeps at least one column.
  if (!picture || cut < 0 || cut >= picture->width()) return nullptr;
  return picture->cropped(cut, 0, picture->width() - cut, picture->height());
}

}  // namespace

FirstPhotos::FirstPhotos(Needs needs) : needs_(std::move(needs)) {}

bool FirstPhotos::wantsOwnPicture(const platform::Screen& screen, const platform::Screen& main,
                                  const std::optional<platform::Value>& mainChoice) const {
  DodiRerCoverLooksLogic::OwnPictureEvidence evidence;
  const auto id = needs_.displayID(screen);
  const auto mainID = needs_.displayID(main);
  // Without both ids, equal frames decide whether this is the main screen.
  evidence.isMainScreen = id && mainID ? *id == *mainID : screen.frame == main.frame;
  evidence.idsKnown = id && mainID;
  // The lookups below dereference both ids, so the main screen and unknown ids are settled before
  // them.
  if (evidence.isMainScreen || !evidence.idsKnown) return DodiRerCoverLooksLogic::wantsOwnPicture(evidence);
  evidence.mainChoiceKnown = mainChoice.has_value();
  if (const auto recorded = needs_.recordedDiffers(cover::BarKey{*id, *mainID})) evidence.recordedDiffers = *recorded;
  const auto holder = needs_.barHolderID();
  // Both bars are looked up under the same holder, so the colours compared belong to the same
  // arrangement of displays. No holder or no photo gives no colour, and that piece of evidence
  // stays unset.
  const auto colourOf = [&](DisplayID bar) -> std::optional<RGB> {
    if (!holder) return std::nullopt;
    const auto* photo = needs_.lastBarPhoto(cover::BarKey{bar, *holder});
    return photo ? DodiRerBarMeasure::midRowMedianRGB(photo->image) : std::nullopt;
  };
  const auto mainColour = colourOf(*mainID);
  if (const auto own = colourOf(*id); own && mainColour) evidence.barPhotos = std::pair(*own, *mainColour);
  if (holder && mainColour) {
    if (const auto start = needs_.rememberedStartColour(screen))
      evidence.startAgainstMain = std::pair(*start, *mainColour);
  }
  const auto copyChoice = DodiRerCoverFill::wallpaperChoice(*id);
  evidence.copyChoiceKnown = copyChoice.has_value();
  // Two unknown choices do not count as equal.
  evidence.choicesEqual = mainChoice && copyChoice && *mainChoice == *copyChoice;
  return DodiRerCoverLooksLogic::wantsOwnPicture(evidence);
}

void FirstPhotos::holdCopyForFirstPhoto(DisplayID id) {
  // held_ keeps the id after the wait ends, unlike holdUntil_, so a later call cannot hide a copy
  // that has already been through its wait.
  if (needs_.hasOwnPicture(id) || earlyCopies_.contains(id) || held_.contains(id)) return;
  held_.insert(id);
  // The deadline has to be set before polling starts, because a poll that finds none ends the
  // chain.
  holdUntil_[id] = platform::Clock::now() + kFirstPhotoWait;
  needs_.hideCopy(id);
  DodiRerDiag::line("MIRROR copy on display " + std::to_string(id) + " waits for its first photo, at most 8 s");
  tryFirstPhoto(id);
}

void FirstPhotos::tryFirstPhoto(DisplayID id) {
  // The callback can outlive this object, hence the weak reference; each poll schedules the next
  // one, so at most one chain runs per hold.
  platform::MainQueue::asyncAfter(kFirstPhotoPoll, [weak = platform::WeakRef<FirstPhotos>(this), id] {
    auto* self = weak.get();
    if (!self) return;
    const auto deadline = self->holdUntil_.find(id);
    // firstPhotoCame has removed the deadline, so polling ends without the timeout message.
    if (deadline == self->holdUntil_.end()) return;
    if (platform::Clock::now() < deadline->second) {
      // A refresh that leads to firstPhotoCame erases the entry, so the iterator must not be used
      // after this call. The next poll then finds no deadline and stops.
      self->needs_.refreshOwnPictures();
      self->tryFirstPhoto(id);
      return;
    }
    // Erased before syncCopies, so that holdsForFirstPhoto already answers false while the copies
    // are synced.
    self->holdUntil_.erase(deadline);
    DodiRerDiag::line("MIRROR copy on display " + std::to_string(id) + " stops waiting - no photo in 8 s");
    self->needs_.syncCopies();
    self->needs_.watchCopyColours(12);
  });
}

std::optional<FirstPhotos::FramedPicture> FirstPhotos::earlyCopy(DisplayID id, const platform::Screen& screen,
                                                                 const platform::Screen& main,
                                                                 const platform::ImageRef& base,
                                                                 const platform::Rect& frame) {
  const auto mainID = needs_.displayID(main);
  if (!mainID || !base) return std::nullopt;
  const DisplayID holder = needs_.barHolderID().value_or(*mainID);
  std::optional<BarPhoto> photo;
  if (const auto* last = needs_.lastBarPhoto(cover::BarKey{id, holder})) {
    // The photo is copied, so later calls do not depend on the returned pointer staying valid.
    photo = *last;
  } else {
    const auto start = needs_.rememberedStartColour(screen);
    if (!start) return std::nullopt;
    // The fallbacks go from most to least specific: a remembered photo matching the start colour,
    // then a flat one made from that colour alone.
    photo = needs_.rememberedDemotedPhoto(*start, screen, frame);
    if (!photo) photo = DodiRerBarMeasure::flatBarPhoto(*start, screen.frame, frame);
    if (!photo) return std::nullopt;
  }
  // The requested frame is compared with planned, not with the painted frame, which the repaint
  // may have changed. A hit returns before the evidence is gathered and the picture painted again.
  if (const auto made = earlyCopies_.find(id); made != earlyCopies_.end() && made->second.base == base &&
                                               made->second.photo == photo->image && made->second.planned == frame)
    return FramedPicture{made->second.image, made->second.frame};
  if (!wantsOwnPicture(screen, main, DodiRerCoverFill::wallpaperChoice(*mainID))) return std::nullopt;
  const auto painted = needs_.paintOnto(base, frame, screen, *photo);
  if (!painted || !painted->image) return std::nullopt;
  // One entry is kept per display, so a new base, photo or frame replaces the previous picture.
  earlyCopies_[id] = cover::EarlyCopy{base, photo->image, frame, painted->image, painted->frame};
  std::string line = "MIRROR early copy for display " + std::to_string(id) +
                     " - main picture repainted onto that bar's last photo  bar " +
                     DodiRerCoverLooksLogic::colourText(painted->bar) + "  onto " +
                     DodiRerCoverLooksLogic::colourText(painted->photo) + "  picture w " +
                     std::to_string(static_cast<long long>(painted->frame.width())) + " pt from " +
                     std::to_string(static_cast<long long>(painted->frame.minX()));
  if (painted->belowRows) line += "  below its band too (" + std::to_string(*painted->belowRows) + " rows)";
  DodiRerDiag::line(line);
  return FramedPicture{painted->image, painted->frame};
}

std::optional<FirstPhotos::FittedPicture> FirstPhotos::fitToBar(const platform::ImageRef& picture,
                                                                const platform::ImageRef& plain,
                                                                const platform::Rect& frame,
                                                                const platform::Screen& screen,
                                                                std::optional<double> menusEnd) {
  if (!picture || picture->isEmpty()) return std::nullopt;
  FittedPicture fitted{picture, plain, frame};
  // For a screen starting at 1440 and a frame at 1400 that is 400 pt wide, 40 pt are cut and the
  // frame becomes 360 pt from 1440; its right edge stays put.
  const double over = screen.frame.minX() - frame.minX();
  if (over > 0) {
    const auto cut = DodiRerCoverLooksLogic::leftTrimPixels(picture->width(), over, frame.width());
    if (!cut) return std::nullopt;
    fitted.picture = croppedFrom(picture, *cut);
    if (!fitted.picture) return std::nullopt;
    // The plain picture gets the same cut, so its columns stay in line with the main one.
    fitted.plain = plain ? croppedFrom(plain, *cut) : nullptr;
    fitted.frame = platform::Rect::make(screen.frame.minX(), frame.minY(), frame.width() - over, frame.height());
  }
  // On a notched screen the left edge is not tied to the menus, so only the trim above applies.
  if (screen.notchRightEdge) return fitted;
  // The caller's value wins; the bar is asked only without one, and if that gives nothing the
  // trimmed picture is returned as it is.
  if (!menusEnd) menusEnd = needs_.menusEndOnBar(screen);
  if (!menusEnd) return fitted;
  const double end = *menusEnd;
  const platform::Rect at = fitted.frame;
  // A frame starting at 1500 with menus ending at 1480 grows 20 pt to the left and keeps its right
  // edge. The scale is taken after the trim, so 720 pixels over 360 pt give 2 pixels per point.
  if (at.minX() > end) {
    const double pxPerPt = fitted.picture->width() / at.width();
    auto widened = DodiRerBarPicture::widenLeft(fitted.picture, at.minX() - end, pxPerPt);
    // Failing to widen gives up the whole fit, whereas a cut that yields nothing further down
    // returns the picture uncut.
    if (!widened) return std::nullopt;
    if (fitted.plain) fitted.plain = DodiRerBarPicture::widenLeft(fitted.plain, at.minX() - end, pxPerPt);
    fitted.picture = std::move(widened);
    fitted.frame = platform::Rect::make(end, at.minY(), at.maxX() - end, at.height());
    return fitted;
  }
  const auto cut = DodiRerBarPicture::cutLeft(fitted.picture, at, end);
  if (!cut) return fitted;
  if (fitted.plain) {
    const auto plainCut = DodiRerBarPicture::cutLeft(fitted.plain, at, end);
    // A plain picture that cannot be cut is dropped, since the uncut one would no longer match the
    // new frame.
    fitted.plain = plainCut ? plainCut->image : nullptr;
  }
  fitted.picture = cut->image;
  fitted.frame = cut->frame;
  return fitted;
}

platform::ImageRef FirstPhotos::plainForCopy(const platform::ImageRef& bright, const platform::ImageRef& background) {
  if (!bright || !background) return nullptr;
  // fitToBar cuts both pictures at the same pixel column, which lines up only when their sizes are
  // equal.
  return background->width() == bright->width() && background->height() == bright->height() ? background : nullptr;
}
