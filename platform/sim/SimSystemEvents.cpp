// The platform's event taps, event sources, posting, cursor and HID system, over the
// simulated window server's input stream.

#include "platform/SystemEvents.h"

#include "platform/HIDSystem.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/SkyLight.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/InputWorld.h"

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

std::uint64_t nowNanoseconds() { return static_cast<std::uint64_t>(std::max(RunLoop::main().uptime(), 0.0) * 1e9); }

// A test's hook runs outside every lock, so it may post input of its own.
void runBeforePost(std::uint32_t type) {
  const auto hook = sim::InputWorld::shared().beforePost();
  if (hook) hook(type);
}

bool isButton(std::uint32_t type) { return (type >= 1 && type <= 4) || type == 25 || type == 26; }

}  // namespace

// --- EventTap ---

std::unique_ptr<EventTap> EventTap::create(EventTapLocation location, EventTapPlacement placement,
                                           EventTapOptions options, EventMask mask, EventTapCallBack callback,
                                           void* userInfo) {
  const auto id = sim::InputWorld::shared().addTap(location, placement, options, mask, callback, userInfo);
  if (!id) return nullptr;
  return std::unique_ptr<EventTap>(new EventTap(*id));
}

EventTap::~EventTap() { invalidate(); }

std::shared_ptr<RunLoopSource> EventTap::createRunLoopSource() { return sim::InputWorld::shared().sourceFor(id_); }

void EventTap::enable(bool on) { sim::InputWorld::shared().enableTap(id_, on); }

bool EventTap::isEnabled() const { return sim::InputWorld::shared().tapEnabled(id_); }

void EventTap::invalidate() { sim::InputWorld::shared().invalidateTap(id_); }

// --- EventSource ---

std::unique_ptr<EventSource> EventSource::create(EventSourceStateID state) {
  if (sim::InputWorld::shared().faults().eventSourceRefused) return nullptr;
  return std::unique_ptr<EventSource>(new EventSource(state));
}

std::uint32_t EventSource::counterForEventType(EventSourceStateID, std::uint32_t type) {
  return sim::InputWorld::shared().counter(type);
}

TimeInterval EventSource::secondsSinceLastEventType(EventSourceStateID, std::uint32_t type) {
  const double now = RunLoop::main().uptime();
  const auto seen = sim::InputWorld::shared().lastInputAt(type == kAnyInputEventType ? std::nullopt
                                                                                     : std::optional<std::uint32_t>(type));
  return std::max(0.0, seen ? now - *seen : now);
}

void EventSource::setLocalEventsFilterDuringSuppressionState(std::uint32_t filter, EventSuppressionState state) {
  filters_[static_cast<std::uint32_t>(state) & 1u] = filter;
}

std::uint32_t EventSource::localEventsFilter(EventSuppressionState state) const {
  return filters_[static_cast<std::uint32_t>(state) & 1u];
}

std::optional<SystemEvent> EventSource::createMouseEvent(std::uint32_t type, Point global, MouseButtonNumber) const {
  if (sim::InputWorld::shared().faults().eventAllocationFails) return std::nullopt;
  SystemEvent event;
  event.type = type;
  event.location = global;
  event.timestamp = nowNanoseconds();
  event.sourceUnixProcessID = ProcessInfo::processIdentifier();
  event.sourceStateID = static_cast<std::int64_t>(state_);
  event.clickState = isButton(type) ? 1 : 0;
  return event;
}

std::optional<SystemEvent> EventSource::createKeyboardEvent(const EventSource* source, std::uint16_t keyCode,
                                                           bool keyDown) {
  if (sim::InputWorld::shared().faults().eventAllocationFails) return std::nullopt;
  SystemEvent event;
  event.type = static_cast<std::uint32_t>(keyDown ? EventType::keyDown : EventType::keyUp);
  event.keyCode = keyCode;
  event.location = sim::Desktop::shared().pointer();
  event.timestamp = nowNanoseconds();
  event.sourceUnixProcessID = ProcessInfo::processIdentifier();
  event.sourceStateID = static_cast<std::int64_t>(source ? source->state_ : EventSourceStateID::privateState);
  return event;
}

// --- SystemEvents ---

std::optional<SystemEvent> SystemEvents::create() {
  if (sim::InputWorld::shared().faults().pointerUnreadable) return std::nullopt;
  SystemEvent event;
  event.location = sim::Desktop::shared().pointer();
  event.timestamp = nowNanoseconds();
  return event;
}

// A post enters the stream at its location: a post at the HID point meets the HID taps, one
// at the annotated session point only the taps after it.
void SystemEvents::post(EventTapLocation location, const SystemEvent& event) {
  runBeforePost(event.type);
  sim::InputWorld::shared().submit(event, sim::EventOrigin::posted, std::nullopt, location);
}

std::int32_t SystemEvents::hideCursor(std::uint32_t) { return sim::InputWorld::shared().hideCursor(); }

std::int32_t SystemEvents::showCursor(std::uint32_t) { return sim::InputWorld::shared().showCursor(); }

// --- HID system ---

HIDConnection& HIDConnection::operator=(HIDConnection&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = 0;
  }
  return *this;
}

void HIDConnection::close() { handle_ = 0; }

std::int32_t HIDConnection::postEvent(std::uint32_t eventType, HIDLocation location, const HIDPointerEventData& data,
                                      std::uint32_t, std::uint32_t eventFlags, std::uint32_t options) {
  if (handle_ == 0) return kIOReturnBadArgument;
  runBeforePost(eventType);
  sim::InputWorld& world = sim::InputWorld::shared();
  if (const auto refused = world.faults().nativePostResults.find(eventType);
      refused != world.faults().nativePostResults.end()) {
    return refused->second;
  }
  SystemEvent event;
  event.type = eventType;
  event.flags = eventFlags;
  event.location = Point{static_cast<double>(location.x), static_cast<double>(location.y)};
  std::optional<Point> relative;
  if (options & HIDEventOption::setRelativeCursorPosition) {
    relative = Point{static_cast<double>(data.dx), static_cast<double>(data.dy)};
  }
  world.submit(event, sim::EventOrigin::native, relative);
  return kIOReturnSuccess;
}

std::optional<HIDSystem::Service> HIDSystem::matchingService(const std::string& className) {
  if (className != kServiceClass || sim::InputWorld::shared().faults().hidServiceMissing) return std::nullopt;
  return Service{0x2a03};
}

std::expected<HIDConnection, std::int32_t> HIDSystem::open(const Service& service, std::uint32_t) {
  if (service.handle == 0) return std::unexpected(kIOReturnBadArgument);
  if (const std::int32_t code = sim::InputWorld::shared().faults().hidOpenResult; code != 0) return std::unexpected(code);
  static std::atomic<std::uint32_t> next{0x3b00};
  return HIDConnection(++next);
}

// --- The window server's private cursor calls ---

std::expected<SkyLight::CursorCalls, SkyLight::LoadFailure> SkyLight::loadCursorCalls() {
  if (sim::Desktop::shared().bar().skyLight().missing) return std::unexpected(LoadFailure::libraryMissing);
  if (sim::InputWorld::shared().faults().cursorSymbolsMissing) return std::unexpected(LoadFailure::symbolMissing);
  CursorCalls calls;
  calls.mainConnectionID = [] { return std::int32_t{0x1a03}; };
  calls.setConnectionProperty = [](std::int32_t, std::int32_t, const std::string& key, bool value) -> std::int32_t {
    sim::InputWorld& world = sim::InputWorld::shared();
    if (const std::int32_t refused = world.faults().connectionPropertyResult; refused != 0) return refused;
    if (key == "SetsCursorInBackground") world.setSetsCursorInBackground(value);
    return 0;
  };
  calls.cursorIsVisible = [] { return sim::InputWorld::shared().cursorVisible(); };
  return calls;
}

}  // namespace platform
