#include "platform/Accessibility.h"

#include "platform/sim/Desktop.h"

namespace platform {

bool Accessibility::isProcessTrusted() { return sim::Desktop::shared().isGranted(sim::Permission::accessibility); }

}  // namespace platform
