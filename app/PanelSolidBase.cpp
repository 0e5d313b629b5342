#include "app/PanelSolidBase.h"

PanelSolidBase::PanelSolidBase(const platform::Rect& frame) : View(frame) {
  setWantsLayer(true);
  setAutoresizingMask(platform::Autoresizing::widthSizable | platform::Autoresizing::heightSizable);
}

void PanelSolidBase::updateLayer() {
  // Resolved now, for the appearance the view draws in at this moment.
  layer().backgroundColor =
      platform::Appearance::resolve(platform::NamedColor::textBackground, effectiveAppearance()).withAlphaComponent(0.85);
}
