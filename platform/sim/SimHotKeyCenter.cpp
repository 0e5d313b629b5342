/*
 * Keeps hot keys as entries in the shared desktop's hot key world and delivers simulated presses
 * to the installed handlers. Registering ties a key and its modifiers to an identifier; a press
 * looks up that entry, wraps the identifier in an event and queues it on the main queue. Handlers
 * read the identifier back with hotKeyID. Failures set in the world replace the normal answers, so
 * callers can be taken through their error paths.
 */
#include "platform/HotKeyCenter.h"

#include "platform/MainQueue.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/InputWorld.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

// Never reused within the process, so a reference kept past a world reset names nothing.
HotKeyCenter::HotKeyRef gNextRef = 1;

// A combination counts as taken whether another application claimed it or it is registered here,
// so registering the same one twice is refused. Key and modifiers must both be equal.
bool isHeld(const sim::HotKeyWorld& world, const sim::HotKeyWorld::Combination& combination) {
  if (world.claimedElsewhere.contains(combination)) return true;
  return std::any_of(world.registrations.begin(), world.registrations.end(),
                     [&](const auto& entry) { return entry.second.combination == combination; });
}

}  // namespace

std::expected<HotKeyCenter::HotKeyID, HotKeyCenter::OSStatus> HotKeyCenter::hotKeyID(const PressEvent& event) {
  if (!event.directObject) return std::unexpected(event.readFailure);
  return *event.directObject;
}

HotKeyCenter::OSStatus HotKeyCenter::installHandler(Handler handler) {
  sim::HotKeyWorld& world = sim::Desktop::shared().hotKeys();
  // The set failure comes first, so it is returned even for an empty handler.
  if (world.installFailure) return *world.installFailure;
  if (!handler) return paramErr;
  world.handlers.push_back(std::move(handler));
  return noErr;
}

HotKeyCenter::Registration HotKeyCenter::registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers,
                                                        HotKeyID id) {
  sim::HotKeyWorld& world = sim::Desktop::shared().hotKeys();
  const sim::HotKeyWorld::Combination combination{keyCode, carbonModifiers};
  if (isHeld(world, combination)) return {eventHotKeyExistsErr, std::nullopt};
  // The number is taken only after the check, so a refused registration uses up no reference and
  // records nothing.
  const HotKeyRef ref = gNextRef++;
  world.registrations[ref] = {combination, id};
  sim::Desktop::shared().record("hot key registered " + std::to_string(keyCode) + " " + std::to_string(carbonModifiers));
  return {noErr, ref};
}

HotKeyCenter::OSStatus HotKeyCenter::unregisterHotKey(HotKeyRef ref) {
  sim::HotKeyWorld& world = sim::Desktop::shared().hotKeys();
  const auto found = world.registrations.find(ref);
  // An unknown reference, or one already unregistered, changes nothing and is not recorded.
  if (found == world.registrations.end()) return paramErr;
  // Recorded before the erase, since the entry it reads is gone afterwards.
  sim::Desktop::shared().record("hot key unregistered " + std::to_string(found->second.combination.first) + " " +
                                std::to_string(found->second.combination.second));
  world.registrations.erase(found);
  return noErr;
}

}  // namespace platform

namespace sim {

// Affects later registrations only. One already made here stays and still receives its presses.
void Driver::claimHotKeyElsewhere(std::uint32_t keyCode, std::uint32_t carbonModifiers) {
  desktop_.hotKeys().claimedElsewhere.insert({keyCode, carbonModifiers});
}

void Driver::pressHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers) {
  using namespace platform::HotKeyCenter;
  // The key press counts as input even when no hot key matches it.
  InputWorld::shared().noteInput(static_cast<std::uint32_t>(platform::EventType::keyDown));
  HotKeyWorld& world = desktop_.hotKeys();
  const HotKeyWorld::Combination combination{keyCode, carbonModifiers};
  const auto registration = std::find_if(world.registrations.begin(), world.registrations.end(),
                                         [&](const auto& entry) { return entry.second.combination == combination; });
  if (registration == world.registrations.end()) return;  // not ours: the front application gets the key
  PressEvent event;
  if (world.identifierReadFailure) {
    event.readFailure = *world.identifierReadFailure;
  } else {
    // The identifier is copied at the time of the press, so unregistering before the queue runs
    // doesn't take the event back.
    event.directObject = registration->second.id;
  }
  // The application event target is served by the main run loop.
  platform::MainQueue::async([event] {
    // Handlers installed later than the press still see it, as the event waits in the queue.
    const std::vector<Handler> handlers = Desktop::shared().hotKeys().handlers;
    // Handlers are asked in the order they were installed, and the first to return noErr ends the
    // delivery. The loop runs over a copy, so a handler may install another one meanwhile.
    for (const Handler& handler : handlers) {
      if (handler(event) == noErr) return;
    }
  });
}

}  // namespace sim
