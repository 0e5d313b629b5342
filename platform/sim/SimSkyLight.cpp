/*
 * Fills the SkyLight call table with simulated functions, or gives none when the desktop marks
 * them missing.
 */
#include "platform/SkyLight.h"

#include "platform/Screen.h"
#include "platform/sim/Desktop.h"

namespace platform {

std::optional<SkyLight::Calls> SkyLight::load() {
  if (sim::Desktop::shared().bar().skyLight().missing) return std::nullopt;
  Calls calls;
  calls.mainConnectionID = [] { return std::int32_t{0x1a03}; };
  calls.copyActiveMenuBarDisplayIdentifier = [](std::int32_t) -> std::optional<std::string> {
    sim::Desktop& desktop = sim::Desktop::shared();
    // Looked up at each call, so changes after load() still count. Answering nothing outranks a
    // set identifier, which outranks the active display's UUID.
    const sim::SkyLightKnobs& knobs = desktop.bar().skyLight();
    if (knobs.answersNothing) return std::nullopt;
    if (knobs.reportedIdentifier) return knobs.reportedIdentifier;
    return Screens::displayUUID(desktop.bar().activeDisplay(desktop));
  };
  return calls;
}

}  // namespace platform
