// A copy's display showing a full-screen application: its bar is hidden and the copy is
// transparent, until the user pulls the bar down. Then a picture of that very bar, reduced to
// its solid colour with the packed icons redrawn at their places, lies over the copy's stretch
// so the hidden icons stay hidden; it fades out when the bar goes up and is kept for the next
// pull-down.

#include "menu-bar/full-screen/CopyFullScreen.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerPanelFade.h"
#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"
#include "menu-bar/packed/TightState.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace {

// Fade lengths in seconds, for the picture coming up and going away.
constexpr double kShowFade = 0.15;
constexpr double kHideFade = 0.1;

}  // namespace

CopyFullScreen::CopyFullScreen(Needs needs) : needs_(std::move(needs)) {}

CopyFullScreen::~CopyFullScreen() = default;

bool CopyFullScreen::mirrorBarRevealed(DisplayID id) const {
  const auto watch = mirrorReveals_.find(id);
  // Asks the watch itself rather than mirrorBarDown_, which setMirrorBarDownForTesting can also
  // change. No watch, or a null one, means not revealed.
  return watch != mirrorReveals_.end() && watch->second && watch->second->state().revealed;
}

// Sizes the panel and its view to the picture and sets the layer's scale to match. It leaves alpha
// and mouse handling to the callers.
void CopyFullScreen::putMirrorFullScreenPicture(const cover::Mirror& mirror, const Picture& picture) {
  if (!mirror.panel) return;
  const platform::Rect& frame = picture.frame;
  mirror.panel->setFrame(frame, false);
  if (!mirror.view) return;
  mirror.view->setFrame(platform::Rect::make(0, 0, frame.width(), frame.height()));
  const double widthPx = picture.image ? picture.image->width() : 0;
  mirror.view->layer().contentsScale = widthPx / std::max(1.0, frame.width());
  mirror.view->layer().contents = picture.image;
}

// Keeps the watch in step with the display's state. Unless the display is away, not suspended for
// a solid bar, and a packed layout exists, the watch and its pictures are dropped. Otherwise a
// watch is made once per display, and a picture already up is put back.
void CopyFullScreen::applyMirrorFullScreen(DisplayID id, const platform::Screen& screen, bool away) {
  const cover::TightState* tight = away && !needs_.suspendedForSolidBar() ? needs_.packed() : nullptr;
  if (!tight) return stopMirrorReveal(id);
  if (!mirrorReveals_.contains(id)) {
    const double height = needs_.barHeightPt(screen.frame.minX(), screen.frame.width()).value_or(tight->barHeightPt);
    const platform::WeakRef<CopyFullScreen> weak(this);
    // The watch can call back after this object is gone, so the callback holds it weakly and takes
    // the display by value.
    mirrorReveals_[id] = std::make_shared<DodiRerFullScreenReveal>(screen, height, [weak, id](bool revealed) {
      if (auto* self = weak.get()) self->mirrorRevealChanged(id, revealed);
    });
  }
  if (!mirrorFullScreenShown_.contains(id)) return;
  const auto mirror = needs_.copies.find(id);
  const auto picture = mirrorFullScreenPictures_.find(id);
  if (mirror == needs_.copies.end() || !mirror->second.panel || picture == mirrorFullScreenPictures_.end()) return;
  // The caller has just made the copy transparent; a picture of another layout stays down.
  if (!(picture->second.layout == tight->layout)) return;
  // The picture goes in before the alpha returns to 1, so the copy's ordinary contents do not
  // show. There is no fade, as the picture was already up before the refresh.
  putMirrorFullScreenPicture(mirror->second, picture->second);
  mirror->second.panel->setAlphaValue(1);
  mirror->second.panel->setIgnoresMouseEvents(false);
  if (DodiRerDiag::isOn() && restoreNotesLeft_ > 0 && mirror->second.view) {
    --restoreNotesLeft_;
    DodiRerDiag::line("FULLSCREEN picture put back on display " + std::to_string(id) + " after a copy refresh: " +
                      needs_.scaleNote(*mirror->second.panel, *mirror->second.view, picture->second.image));
  }
}

void CopyFullScreen::stopMirrorReveal(DisplayID id) {
  mirrorBarDown_.erase(id);
  if (const auto watch = mirrorReveals_.find(id); watch != mirrorReveals_.end()) {
    // Stopped before it is erased, so the watch ends even if something else still shares it.
    if (watch->second) watch->second->stop();
    mirrorReveals_.erase(watch);
  }
  mirrorFullScreenShown_.erase(id);
  mirrorFullScreenPictures_.erase(id);
}

void CopyFullScreen::stopAllMirrorReveals() {
  // The loop erases only from the other containers; mirrorReveals_ itself is cleared afterwards,
  // which keeps the iteration valid.
  for (auto& [display, reveal] : mirrorReveals_) {
    mirrorBarDown_.erase(display);
    if (reveal) reveal->stop();
    mirrorFullScreenShown_.erase(display);
    mirrorFullScreenPictures_.erase(display);
  }
  mirrorReveals_.clear();
}

bool CopyFullScreen::fullScreenBarDown(DisplayID id) const {
  // The two differ while a first picture is being taken: the bar is already down but nothing is
  // shown yet.
  return mirrorFullScreenShown_.contains(id) || mirrorBarDown_.contains(id);
}

void CopyFullScreen::setMirrorBarDownForTesting(DisplayID id, bool down) {
  if (down) {
    mirrorBarDown_.insert(id);
  } else {
    mirrorBarDown_.erase(id);
  }
}

// Going up hides the picture but keeps it stored. Coming down shows a stored picture of the same
// layout at once, and takes a new one if there is none or the bar has changed since.
void CopyFullScreen::mirrorRevealChanged(DisplayID id, bool revealed) {
  const auto mirror = needs_.copies.find(id);
  if (mirror == needs_.copies.end()) return;
  DodiRerDiag::line("FULLSCREEN bar on display " + std::to_string(id) + (revealed ? " pulled down" : " gone up"));
  if (!revealed) {
    mirrorBarDown_.erase(id);
    // erase returns how many entries it removed, so the fade runs only if a picture was up.
    if (mirrorFullScreenShown_.erase(id) > 0 && mirror->second.panel) {
      // Clicks go through at once; the picture itself stays for the next pull-down.
      mirror->second.panel->setIgnoresMouseEvents(true);
      DodiRerPanelFade::run({{mirror->second.panel.get(), 0}}, kHideFade);
    }
    return;
  }
  mirrorBarDown_.insert(id);
  const auto picture = mirrorFullScreenPictures_.find(id);
  const cover::TightState* tight = needs_.packed();
  // A picture of another layout would have the icons in the wrong places, so it is not shown, not
  // even briefly.
  if (picture != mirrorFullScreenPictures_.end() && tight && picture->second.layout == tight->layout) {
    showMirrorFullScreen(id);
    // An equal change count means the bar is as it was when shot, and no new picture is needed.
    if (picture->second.changes == needs_.barChanges()) return;
    DodiRerDiag::line("FULLSCREEN picture on display " + std::to_string(id) +
                      " shown while a fresh one is taken - the bar changed since it was shot");
  }
  const platform::WeakRef<CopyFullScreen> weak(this);
  // The shot starts on a later turn of the main queue, as the first try.
  platform::MainQueue::async([weak, id] {
    if (auto* self = weak.get()) self->shootMirrorFullScreenBar(id, 1, std::nullopt);
  });
}

void CopyFullScreen::showMirrorFullScreen(DisplayID id) {
  const auto mirror = needs_.copies.find(id);
  const auto picture = mirrorFullScreenPictures_.find(id);
  // The reveal is checked again here, because the bar may have gone up while a picture was being
  // made.
  if (mirror == needs_.copies.end() || !mirror->second.panel || picture == mirrorFullScreenPictures_.end() ||
      !mirrorBarRevealed(id)) {
    return;
  }
  // Marked as shown before the panel changes, so a copy refresh from now on puts this picture
  // back.
  mirrorFullScreenShown_.insert(id);
  DodiRerCoverPanel& copy = *mirror->second.panel;
  putMirrorFullScreenPicture(mirror->second, picture->second);
  copy.setIgnoresMouseEvents(false);
  copy.orderFrontRegardless();
  // From the alpha it has: a transparent copy fades in.
  DodiRerPanelFade::run({{&copy, 1}}, kShowFade);
  if (!DodiRerDiag::isOn()) return;
  if (mirror->second.view) {
    DodiRerDiag::line("FULLSCREEN picture up on display " + std::to_string(id) + ": " +
                      needs_.scaleNote(copy, *mirror->second.view, picture->second.image));
  }
  // A countdown limits how many of these recordings are made.
  if (asSeenShotsLeft_ > 0) {
    --asSeenShotsLeft_;
    recordMirrorFullScreenAsSeen(id);
  }
}

std::optional<std::vector<DodiRerTightPlan::Placement>> CopyFullScreen::fullScreenPictureDrawn(
    const DodiRerCoverPanel& on) const {
  // The caller has only a panel, so its display is found by comparing addresses.
  const auto mirror = std::find_if(needs_.copies.begin(), needs_.copies.end(),
                                   [&on](const auto& entry) { return entry.second.panel.get() == &on; });
  if (mirror == needs_.copies.end() || !mirrorFullScreenShown_.contains(mirror->first)) return std::nullopt;
  const auto picture = mirrorFullScreenPictures_.find(mirror->first);
  if (picture == mirrorFullScreenPictures_.end() || !mirror->second.view) return std::nullopt;
  // Only while the layer still shows that very picture.
  if (mirror->second.view->layer().contents.get() != picture->second.image.get()) return std::nullopt;
  // These placements match what is on screen: the picture is marked as shown and the layer still
  // holds its image.
  return picture->second.drawn;
}
