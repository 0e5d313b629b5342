// The cover's placement, the copy pictures shown on other displays and what the display changes answer.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/displays/DisplayChanges.h"

#include <algorithm>

void DodiRerCoverController::placeCover(const platform::Rect& frame, const platform::Screen& screen) {
  placedFrame = frame;
  if (const auto id = displayID(screen)) {
    placedScreen = PlacedScreen{*id, screen.frame};
  } else {
    placedScreen.reset();
  }
  displays_->coverPlaced(screen.frame.size);
}

void DodiRerCoverController::endMainScreenGone() { displays_->endMainScreenGone(); }

bool DodiRerCoverController::mainScreenGone() const { return displays_->mainScreenGone(); }

void DodiRerCoverController::pinToBar() { displays_->pinToBar(); }

void DodiRerCoverController::coverShownOnItsBar(DisplayID screen) { displays_->coverShownOnItsBar(screen); }

void DodiRerCoverController::bridgeCopyBeforeCoverLeaves(DodiRerCoverPanel& coverPanel,
                                                         const platform::Screen& screen) {
  if (!coverPanel.isVisible() || coverPanel.alphaValue() <= 0) return;
  DodiRerCoverView* coverView = &coverPanel == panel.get() ? view : nullptr;
  if (!coverView || !coverView->wantsLayer() || !coverView->layer().contents) return;
  const platform::Rect frame = coverPanel.frame();
  const auto screens = platform::Screens::all();
  const auto left =
      std::ranges::find_if(screens, [&](const platform::Screen& each) { return each.frame.intersects(frame); });
  if (left == screens.end()) return;
  const auto id = displayID(*left);
  if (!id || displayID(screen) == id) return;
  if (const auto copy = mirrors.find(*id);
      copy != mirrors.end() && copy->second.panel && copy->second.panel->isVisible())
    return;
  showCopyPicture(*id, *left, frame, coverView->layer().contents, coverView->layer().contentsScale);
  DodiRerDiag::line("MIRROR bridge copy on display " + std::to_string(*id) +
                    " - the cover's picture there until that bar's own copy lands");
}

DodiRerCoverController::Mirror& DodiRerCoverController::showCopyPicture(DisplayID id, const platform::Screen& screen,
                                                                       const platform::Rect& frame,
                                                                       const platform::ImageRef& image,
                                                                       double contentsScale) {
  auto found = mirrors.find(id);
  if (found == mirrors.end() || !found->second.panel) found = mirrors.insert_or_assign(id, makeMirror()).first;
  Mirror& copy = found->second;
  copy.panel->setFrame(frame, false);
  mirrorPlaced[id] = Placement{frame, screen.frame};
  if (copy.view) {
    copy.view->setFrame(platform::Rect::make(0, 0, frame.width(), frame.height()));
    copy.view->setWantsLayer(true);
    copy.view->layer().contentsScale = contentsScale;
    copy.view->layer().contents = image;
  }
  copy.panel->setAlphaValue(1);
  copy.panel->setIgnoresMouseEvents(true);
  copy.panel->orderFrontRegardless();
  return copy;
}
