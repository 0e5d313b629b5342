#pragma once

#include <functional>

namespace platform {

enum class ActivationPolicy { regular, accessory, prohibited };

// The process-wide application object: activation policy, activation and termination.
namespace SharedApplication {
void setActivationPolicy(ActivationPolicy policy);
ActivationPolicy activationPolicy();
void activateIgnoringOtherApps();
// The normal termination path: the executable installs what ends the process; until one
// is installed (tests), a request is only recorded.
void terminate();
void setTerminationHandler(std::function<void()> handler);
}  // namespace SharedApplication

}  // namespace platform
