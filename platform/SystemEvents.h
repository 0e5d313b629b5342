#pragma once

#include "platform/Event.h"
#include "platform/Geometry.h"
#include "platform/ThreadRunLoop.h"
#include "platform/Time.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// Where a tap sits in the window server's stream: where input enters the HID system, where
// it enters the login session, and the session stream once it is annotated with its target.
enum class EventTapLocation : std::uint32_t { hid = 0, session = 1, annotatedSession = 2 };
enum class EventTapPlacement : std::uint32_t { headInsert = 0, tailAppend = 1 };
// A default tap may change or drop events; a listen-only tap gets copies.
enum class EventTapOptions : std::uint32_t { defaultTap = 0, listenOnly = 1 };

// What a tap callback gets in place of an event type when the system switched the tap off.
inline constexpr std::uint32_t kEventTapDisabledByTimeout = 0xFFFFFFFEu;
inline constexpr std::uint32_t kEventTapDisabledByUserInput = 0xFFFFFFFFu;

struct EventTapProxyRecord;
using EventTapProxy = EventTapProxyRecord*;
// Answers the event to go on with (the one given, changed or not), or null to drop it.
using EventTapCallBack = SystemEvent* (*)(EventTapProxy proxy, std::uint32_t type, SystemEvent* event, void* userInfo);

// One event tap. Its callback runs on the thread whose loop holds its source, only while
// that thread runs the loop. Gone taps are invalidated.
class EventTap {
 public:
  // None when the system refuses the tap.
  [[nodiscard]] static std::unique_ptr<EventTap> create(EventTapLocation location, EventTapPlacement placement,
                                                        EventTapOptions options, EventMask mask,
                                                        EventTapCallBack callback, void* userInfo);
  ~EventTap();
  EventTap(const EventTap&) = delete;
  EventTap& operator=(const EventTap&) = delete;

  // The source to add to a thread's loop; none when it cannot be made.
  [[nodiscard]] std::shared_ptr<RunLoopSource> createRunLoopSource();
  void enable(bool on);
  bool isEnabled() const;
  // Stops the tap for good.
  void invalidate();
  std::uint64_t identifier() const { return id_; }

 private:
  explicit EventTap(std::uint64_t id) : id_(id) {}
  std::uint64_t id_;
};

enum class EventSourceStateID : std::int32_t { privateState = -1, combinedSessionState = 0, hidSystemState = 1 };
enum class MouseButtonNumber : std::uint32_t { left = 0, right = 1, center = 2 };
enum class EventSuppressionState : std::uint32_t { suppressionInterval = 0, remoteMouseDrag = 1 };

// Which local input keeps flowing while synthetic events suppress it.
namespace EventFilterMask {
inline constexpr std::uint32_t permitLocalMouseEvents = 1;
inline constexpr std::uint32_t permitLocalKeyboardEvents = 2;
inline constexpr std::uint32_t permitSystemDefinedEvents = 4;
inline constexpr std::uint32_t permitAllEvents = 7;
}  // namespace EventFilterMask

// Where the program's synthetic events come from: a state whose counters it can read and
// whose events carry the program's process id.
class EventSource {
 public:
  // None when the system cannot make one.
  [[nodiscard]] static std::unique_ptr<EventSource> create(EventSourceStateID state);
  // How many events of a raw type the state has seen.
  static std::uint32_t counterForEventType(EventSourceStateID state, std::uint32_t type);
  // Asks `secondsSinceLastEventType` about input of every type at once.
  static constexpr std::uint32_t kAnyInputEventType = 0xFFFFFFFFu;
  // Seconds since the state last saw an input event of a raw type (or of any type); since
  // boot when it has seen none.
  static TimeInterval secondsSinceLastEventType(EventSourceStateID state, std::uint32_t type);

  void setLocalEventsSuppressionInterval(TimeInterval seconds) { suppressionInterval_ = seconds; }
  void setLocalEventsFilterDuringSuppressionState(std::uint32_t filter, EventSuppressionState state);
  TimeInterval localEventsSuppressionInterval() const { return suppressionInterval_; }
  std::uint32_t localEventsFilter(EventSuppressionState state) const;

  // A mouse event of a raw type from this source; none when it cannot be made.
  [[nodiscard]] std::optional<SystemEvent> createMouseEvent(std::uint32_t type, Point global, MouseButtonNumber button) const;
  // A key-down or key-up event for a virtual key from `source` (null: from no source), with
  // the source's modifier flags; its Unicode string is set afterwards. None when it cannot be made.
  [[nodiscard]] static std::optional<SystemEvent> createKeyboardEvent(const EventSource* source, std::uint16_t keyCode,
                                                                      bool keyDown);

 private:
  explicit EventSource(EventSourceStateID state) : state_(state) {}
  EventSourceStateID state_;
  TimeInterval suppressionInterval_ = 0.25;
  std::uint32_t filters_[2] = {EventFilterMask::permitAllEvents, EventFilterMask::permitAllEvents};
};

namespace SystemEvents {
// A fresh event with no source: it tells where the pointer is. None when the system gives none.
[[nodiscard]] std::optional<SystemEvent> create();
// Posts an event into the stream at a tap location: it passes the taps from there on. The
// system stamps the program's process id and the time on it.
void post(EventTapLocation location, const SystemEvent& event);
// The application's view of a low-level event, as the application kit makes it: a key event's
// characters are its Unicode string when it has one, else what the keyboard layout typed.
// None for an event the kit cannot read.
[[nodiscard]] std::optional<Event> applicationEvent(const SystemEvent& event);
// Hiding and showing the cursor on a display: 0 on success, else the system's error.
[[nodiscard]] std::int32_t hideCursor(std::uint32_t display);
[[nodiscard]] std::int32_t showCursor(std::uint32_t display);
}  // namespace SystemEvents

}  // namespace platform
