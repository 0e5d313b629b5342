#include "launchers/ControlCellTableView.h"

#include "platform/Button.h"

platform::View* ControlCellTableView::hitTest(platform::Point pointInSuperview) {
  platform::View* hit = View::hitTest(pointInSuperview);
  if (!hit) return nullptr;
  for (platform::View* view = hit; view && view != this; view = view->superview()) {
    if (auto* button = dynamic_cast<platform::Button*>(view); button && button->isEnabled()) return button;
  }
  return this;
}
