/*
 * Stands in for posting keystrokes to the system: each one is noted as input, then recorded with
 * its sender, target application and time.
 */
#include "platform/KeystrokePost.h"

#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/OutboundWorld.h"

namespace sim {

OutboundWorld& OutboundWorld::shared() {
  static OutboundWorld world;
  return world;
}

}  // namespace sim

namespace platform {

void KeystrokePost::post(EventTapLocation location, const KeystrokeEvent& event) {
  const auto type = static_cast<std::uint32_t>(event.keyDown ? EventType::keyDown : EventType::keyUp);
  sim::InputWorld::shared().noteInput(type);
  sim::OutboundWorld::Keystroke delivered;
  delivered.event = event;
  delivered.location = location;
  delivered.sourcePid = ProcessInfo::processIdentifier();
  // The front application is read at the moment of posting. When there is none, frontPid keeps its
  // default.
  if (const auto front = Workspace::frontmostApplication()) delivered.frontPid = front->processIdentifier;
  delivered.at = RunLoop::main().uptime();
  sim::OutboundWorld::shared().record(std::move(delivered));
}

}  // namespace platform
