#pragma once

#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// Watching input events. A global monitor hears events that go to other applications (key
// events only while the program is trusted for Accessibility, as the system allows); a local
// monitor sees the program's own events before they are handled and may change or consume
// them. Handlers run on the main thread and may remove monitors, their own included.
namespace EventMonitor {
using Token = std::uint64_t;
using GlobalHandler = std::function<void(const Event&)>;
// Answers the event to go on with, or nothing to consume it.
using LocalHandler = std::function<std::optional<Event>(const Event&)>;

Token addGlobal(EventMask mask, GlobalHandler handler);
Token addLocal(EventMask mask, LocalHandler handler);
void remove(Token token);
std::size_t countForTesting();
void removeAllForTesting();

// A modal tracker (a menu that tracks) takes every event before anything else does; events
// reach it with window number 0 and the location on screen. It answers whether it used the
// event. One at a time; setting none ends it.
using Tracker = std::function<bool(const Event&)>;
void setTracker(Tracker tracker);
bool runTracker(const Event& event);

// The system's side: hand an event to the global monitors, or run it through the local ones.
void deliverGlobal(const Event& event);
std::optional<Event> runLocal(const Event& event);
}  // namespace EventMonitor

}  // namespace platform
