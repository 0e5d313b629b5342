#include "menu-bar/cover/DodiRerCoverPanel.h"

#include "app/WindowSpaceRepair.h"

DodiRerCoverPanel::DodiRerCoverPanel(const platform::Rect& contentRect, unsigned styleMask)
    : platform::Panel(contentRect, styleMask) {}

platform::Rect DodiRerCoverPanel::constrainFrameRect(const platform::Rect& frame, const platform::Screen*) const {
  // A cover stands over the bar, where a window would normally be pushed back below it.
  return frame;
}

void DodiRerCoverPanel::orderFrontRegardless() {
  const bool wasVisible = isVisible();
  platform::Panel::orderFrontRegardless();
  // Coming back from hidden is when a panel can end up on no Space.
  if (!wasVisible) WindowSpaceRepair::checkLater(*this);
}
