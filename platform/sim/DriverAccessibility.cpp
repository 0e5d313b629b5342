// The driver's handles on Accessibility.

#include "platform/sim/Driver.h"

namespace sim {

void Driver::answerAccessibilityAsk(bool grants) {
  AXWorld::closeAskBox(desktop_);
  if (grants) AXWorld::setTrusted(desktop_, true);
}

}  // namespace sim
