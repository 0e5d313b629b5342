// The keyboard's permissions and states, and yielding activation, over the simulated world.

#include "platform/InputMonitoring.h"
#include "platform/KeyboardInputSource.h"
#include "platform/SecureInput.h"
#include "platform/SharedApplication.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/InputWorld.h"

#include <string>

namespace platform {

InputMonitoring::Access InputMonitoring::checkListenAccess() { return sim::InputWorld::shared().keyboard().inputMonitoring; }

bool InputMonitoring::requestListenAccess() {
  sim::Desktop::shared().record("input monitoring requested");
  return checkListenAccess() == Access::granted;
}

bool SecureInput::isSecureEventInputEnabled() { return sim::InputWorld::shared().keyboard().secureInput; }

KeyboardInputSource::Kind KeyboardInputSource::currentKind() { return sim::InputWorld::shared().keyboard().inputSource; }

void SharedApplication::yieldActivation(pid_t pid) { sim::Desktop::shared().record("yield activation to " + std::to_string(pid)); }

}  // namespace platform
