// Apple Events sent without a script: the desktop records them and acts on none (a log-out
// event logs nobody out).
#include "platform/ScriptRunner.h"
#include "platform/sim/Desktop.h"

namespace platform {

bool ScriptRunner::sendEvent(const std::string& bundleIdentifier, const std::string& eventClass,
                             const std::string& eventID, double timeoutSeconds) {
  if (eventClass.size() != 4 || eventID.size() != 4 || bundleIdentifier.empty() || timeoutSeconds <= 0) return false;
  sim::Desktop::shared().record("apple event " + eventClass + "/" + eventID + " to " + bundleIdentifier);
  return true;
}

}  // namespace platform
