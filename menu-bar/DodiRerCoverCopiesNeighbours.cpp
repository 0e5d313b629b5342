// What the copies ask of the neighbouring families (new displays, full-screen copies, colour
// matching). Each answers the plainest value that keeps a copy correct until its family lands.

#include "menu-bar/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerActiveBar.h"
#include "menu-bar/DodiRerBarPicture.h"
#include "menu-bar/DodiRerCoverFill.h"
#include "platform/Clock.h"

bool DodiRerCoverController::wantsOwnPicture(const platform::Screen& screen, const platform::Screen& main,
                                             const std::optional<platform::Value>& mainChoice) const {
  const auto id = displayID(screen);
  if (!id || id == displayID(main)) return false;
  // Another desktop picture, one not known, or another brightness: the main picture won't match.
  const auto choice = DodiRerCoverFill::wallpaperChoice(*id);
  const bool samePicture = choice && mainChoice && *choice == *mainChoice;
  return !samePicture || barIsDimmed(screen) != barIsDimmed(main);
}

std::optional<DodiRerCoverController::FramedPicture> DodiRerCoverController::earlyCopy(DisplayID,
                                                                                       const platform::Screen&,
                                                                                       const platform::Screen&,
                                                                                       const platform::ImageRef&,
                                                                                       const platform::Rect&) {
  return std::nullopt;
}

std::optional<DodiRerCoverController::FittedPicture> DodiRerCoverController::fitToBar(
    const platform::ImageRef& picture, const platform::ImageRef& plain, const platform::Rect& frame,
    const platform::Screen& screen, std::optional<double> menusEnd) const {
  if (!picture) return std::nullopt;
  FittedPicture fitted{picture, plain, frame};
  const auto cutBoth = [&fitted](double x) {
    const auto cut = DodiRerBarPicture::cutLeft(fitted.picture, fitted.frame, x);
    if (!cut) return false;
    if (fitted.plain) {
      const auto plainCut = DodiRerBarPicture::cutLeft(fitted.plain, fitted.frame, x);
      fitted.plain = plainCut ? plainCut->image : nullptr;
    }
    fitted.picture = cut->image;
    fitted.frame = cut->frame;
    return true;
  };
  if (fitted.frame.minX() < screen.frame.minX() && !cutBoth(screen.frame.minX())) return std::nullopt;
  if (screen.notchRightEdge || !menusEnd) return fitted;
  if (fitted.frame.minX() < *menusEnd) {
    if (*menusEnd - fitted.frame.minX() > 1 && !cutBoth(*menusEnd)) return std::nullopt;
  } else if (fitted.frame.minX() > *menusEnd) {
    const double by = fitted.frame.minX() - *menusEnd;
    const double pxPerPt = fitted.picture->width() / std::max(1.0, fitted.frame.width());
    if (auto wider = DodiRerBarPicture::widenLeft(fitted.picture, by, pxPerPt)) {
      if (fitted.plain) fitted.plain = DodiRerBarPicture::widenLeft(fitted.plain, by, pxPerPt);
      fitted.picture = std::move(wider);
      fitted.frame = platform::Rect::make(*menusEnd, fitted.frame.minY(), fitted.frame.maxX() - *menusEnd,
                                          fitted.frame.height());
    }
  }
  return fitted;
}

std::optional<double> DodiRerCoverController::rawMenusEndOnBar(const platform::Screen& screen,
                                                                const std::vector<double>& ends) const {
  for (const double end : ends) {
    if (screen.frame.minX() < end && end < screen.frame.maxX()) return end;
  }
  return std::nullopt;
}

void DodiRerCoverController::holdCopyForFirstPhoto(DisplayID) {}

