/*
 * Applies one fixed set of window attributes to a panel, leaving only dragging by the background
 * to the caller.
 */
#include "app/FloatingPanelStyle.h"

#include "platform/Window.h"

void FloatingPanelStyle::apply(platform::Panel& panel, bool movableByWindowBackground) {
  panel.setLevel(platform::WindowLevel::floating);
  panel.setCollectionBehavior(platform::CollectionBehavior::canJoinAllSpaces | platform::CollectionBehavior::transient |
                              platform::CollectionBehavior::ignoresCycle | platform::CollectionBehavior::fullScreenAuxiliary);
  panel.setFloatingPanel(true);
  panel.setMovableByWindowBackground(movableByWindowBackground);
  panel.setHidesOnDeactivate(false);
  // Closing must not free the window, since its owner still holds it.
  panel.setReleasedWhenClosed(false);
  // A clear background shows through only if the window is also marked non-opaque.
  panel.setOpaque(false);
  panel.setBackgroundColor(platform::Color::clear());
  panel.setHasShadow(true);
  panel.setAnimationBehavior(platform::AnimationBehavior::utilityWindow);
}
