// The driver's handles on Accessibility.

#include "platform/sim/Driver.h"

#include "platform/sim/ShellWorld.h"

namespace sim {

void Driver::answerAccessibilityAsk(bool grants) {
  answerAskBox(Permission::accessibility, grants);
}

}  // namespace sim
