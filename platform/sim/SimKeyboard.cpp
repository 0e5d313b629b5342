// The keyboard's permissions and states, and yielding activation, over the simulated world.

#include "platform/InputMonitoring.h"
#include "platform/KeyboardInputSource.h"
#include "platform/RunLoop.h"
#include "platform/SecureInput.h"
#include "platform/SecureTextField.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/InputWorld.h"

#include <string>

namespace platform {

InputMonitoring::Access InputMonitoring::checkListenAccess() { return sim::InputWorld::shared().keyboard().inputMonitoring; }

bool InputMonitoring::requestListenAccess() {
  sim::Desktop::shared().record("input monitoring requested");
  return checkListenAccess() == Access::granted;
}

namespace {

// A password field of ours that has the keyboard keeps secure input on, as the system's does.
bool ownPasswordFieldFocused() {
  if (!RunLoop::main().isMainThread()) return false;
  for (const Window* window : {SharedApplication::modalWindow(), SharedApplication::keyWindow()}) {
    if (window && dynamic_cast<const SecureTextField*>(window->firstResponder())) return true;
  }
  return false;
}

}  // namespace

bool SecureInput::isSecureEventInputEnabled() {
  return sim::InputWorld::shared().keyboard().secureInput || ownPasswordFieldFocused();
}

KeyboardInputSource::Kind KeyboardInputSource::currentKind() { return sim::InputWorld::shared().keyboard().inputSource; }

void SharedApplication::yieldActivation(pid_t pid) { sim::Desktop::shared().record("yield activation to " + std::to_string(pid)); }

}  // namespace platform
