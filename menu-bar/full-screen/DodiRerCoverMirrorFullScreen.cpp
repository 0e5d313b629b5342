// A copy's display showing a full-screen application: its bar is hidden and the copy is
// transparent, until the user pulls the bar down. Then a picture of that very bar, reduced to
// its solid colour with the packed icons redrawn at their places, lies over the copy's stretch
// so the hidden icons stay hidden; it fades out when the bar goes up and is kept for the next
// pull-down.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/DodiRerAwayLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerPanelFade.h"
#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace {

using Controller = DodiRerCoverController;

constexpr double kShowFade = 0.15;
constexpr double kHideFade = 0.1;

}  // namespace

bool DodiRerCoverController::mirrorBarRevealed(DisplayID id) const {
  const auto watch = mirrorReveals.find(id);
  return watch != mirrorReveals.end() && watch->second && watch->second->state().revealed;
}

void DodiRerCoverController::putMirrorFullScreenPicture(Mirror& mirror, const MirrorFullScreenPicture& picture) {
  if (!mirror.panel) return;
  const platform::Rect& frame = picture.frame;
  mirror.panel->setFrame(frame, false);
  if (!mirror.view) return;
  mirror.view->setFrame(platform::Rect::make(0, 0, frame.width(), frame.height()));
  const double widthPx = picture.image ? picture.image->width() : 0;
  mirror.view->layer().contentsScale = widthPx / std::max(1.0, frame.width());
  mirror.view->layer().contents = picture.image;
}

void DodiRerCoverController::applyMirrorFullScreen(DisplayID id, const platform::Screen& screen, bool away) {
  if (!away || suspendedForSolidBar || !tight) return stopMirrorReveal(id);
  if (!mirrorReveals.contains(id)) {
    const double height = barHeightPt(screen.frame.minX(), screen.frame.width()).value_or(tight->barHeightPt);
    const platform::WeakRef<Controller> weak(this);
    mirrorReveals[id] = std::make_shared<DodiRerFullScreenReveal>(screen, height, [weak, id](bool revealed) {
      if (auto* self = weak.get()) self->mirrorRevealChanged(id, revealed);
    });
  }
  if (!mirrorFullScreenShown.contains(id)) return;
  const auto mirror = mirrors.find(id);
  const auto picture = mirrorFullScreenPictures.find(id);
  if (mirror == mirrors.end() || !mirror->second.panel || picture == mirrorFullScreenPictures.end()) return;
  // The caller has just made the copy transparent; a picture of another layout stays down.
  if (!(picture->second.layout == tight->layout)) return;
  putMirrorFullScreenPicture(mirror->second, picture->second);
  mirror->second.panel->setAlphaValue(1);
  mirror->second.panel->setIgnoresMouseEvents(false);
  if (DodiRerDiag::isOn() && restoreNotesLeft > 0 && mirror->second.view) {
    --restoreNotesLeft;
    DodiRerDiag::line("FULLSCREEN picture put back on display " + std::to_string(id) + " after a copy refresh: " +
                      scaleNote(*mirror->second.panel, *mirror->second.view, picture->second.image));
  }
}

void DodiRerCoverController::stopMirrorReveal(DisplayID id) {
  mirrorBarDown.erase(id);
  if (const auto watch = mirrorReveals.find(id); watch != mirrorReveals.end()) {
    if (watch->second) watch->second->stop();
    mirrorReveals.erase(watch);
  }
  mirrorFullScreenShown.erase(id);
  mirrorFullScreenPictures.erase(id);
}

void DodiRerCoverController::mirrorRevealChanged(DisplayID id, bool revealed) {
  const auto mirror = mirrors.find(id);
  if (mirror == mirrors.end()) return;
  DodiRerDiag::line("FULLSCREEN bar on display " + std::to_string(id) + (revealed ? " pulled down" : " gone up"));
  if (!revealed) {
    mirrorBarDown.erase(id);
    if (mirrorFullScreenShown.erase(id) > 0 && mirror->second.panel) {
      // Clicks go through at once; the picture itself stays for the next pull-down.
      mirror->second.panel->setIgnoresMouseEvents(true);
      DodiRerPanelFade::run({{mirror->second.panel.get(), 0}}, kHideFade);
    }
    return;
  }
  mirrorBarDown.insert(id);
  const auto picture = mirrorFullScreenPictures.find(id);
  if (picture != mirrorFullScreenPictures.end() && tight && picture->second.layout == tight->layout) {
    showMirrorFullScreen(id);
    if (picture->second.changes == barChanges) return;
    DodiRerDiag::line("FULLSCREEN picture on display " + std::to_string(id) +
                      " shown while a fresh one is taken - the bar changed since it was shot");
  }
  const platform::WeakRef<Controller> weak(this);
  platform::MainQueue::async([weak, id] {
    if (auto* self = weak.get()) self->shootMirrorFullScreenBar(id, 1, std::nullopt);
  });
}

void DodiRerCoverController::showMirrorFullScreen(DisplayID id) {
  const auto mirror = mirrors.find(id);
  const auto picture = mirrorFullScreenPictures.find(id);
  if (mirror == mirrors.end() || !mirror->second.panel || picture == mirrorFullScreenPictures.end() ||
      !mirrorBarRevealed(id)) {
    return;
  }
  mirrorFullScreenShown.insert(id);
  DodiRerCoverPanel& copy = *mirror->second.panel;
  putMirrorFullScreenPicture(mirror->second, picture->second);
  copy.setIgnoresMouseEvents(false);
  copy.orderFrontRegardless();
  // From the alpha it has: a transparent copy fades in.
  DodiRerPanelFade::run({{&copy, 1}}, kShowFade);
  if (!DodiRerDiag::isOn()) return;
  if (mirror->second.view) {
    DodiRerDiag::line("FULLSCREEN picture up on display " + std::to_string(id) + ": " +
                      scaleNote(copy, *mirror->second.view, picture->second.image));
  }
  if (asSeenShotsLeft > 0) {
    --asSeenShotsLeft;
    recordMirrorFullScreenAsSeen(id);
  }
}

std::optional<std::vector<DodiRerTightPlan::Placement>> DodiRerCoverController::fullScreenPictureDrawn(
    const DodiRerCoverPanel& on) const {
  const auto mirror = std::find_if(mirrors.begin(), mirrors.end(),
                                   [&on](const auto& entry) { return entry.second.panel.get() == &on; });
  if (mirror == mirrors.end() || !mirrorFullScreenShown.contains(mirror->first)) return std::nullopt;
  const auto picture = mirrorFullScreenPictures.find(mirror->first);
  if (picture == mirrorFullScreenPictures.end() || !mirror->second.view) return std::nullopt;
  // Only while the layer still shows that very picture.
  if (mirror->second.view->layer().contents.get() != picture->second.image.get()) return std::nullopt;
  return picture->second.drawn;
}
