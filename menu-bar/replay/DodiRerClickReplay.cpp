/*
 * Clicks once at a given point through a native HID connection with the cursor hidden, then moves
 * the pointer back and reports what was confirmed. run() acquires the connection, two event taps
 * and the spare events before it posts anything, so a refusal up to there leaves no click behind.
 * The taps share one receipt with run(), which turns the thread's loop in wait() and then judges
 * the click and the return from that receipt. The free functions at the end pick the point to
 * click, read the pointer and detect an opened panel.
 */
#include "menu-bar/replay/DodiRerClickReplay.h"

#include "platform/Clock.h"
#include "platform/HIDSystem.h"
#include "platform/InputState.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/SkyLight.h"
#include "platform/SystemEvents.h"
#include "platform/ThreadRunLoop.h"
#include "platform/WindowServer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace DodiRerClickReplay {
namespace {

using platform::EventTapLocation;
using platform::Point;
using platform::SystemEvent;

constexpr std::uint32_t kHIDConnectionType = 1;
constexpr std::uint32_t kHIDDataVersion = 2;
// Used both for the prepared restore event and for the native relative move.
constexpr std::uint32_t kMoveType = 5;
constexpr double kSlice = 0.0005;
constexpr double kTurn = 0.001;

// Sets one bit per event type: {1, 2, 3, 4} gives 2 + 4 + 8 + 16 = 30.
platform::EventMask maskOf(std::initializer_list<std::uint32_t> types) {
  platform::EventMask mask = 0;
  for (const std::uint32_t type : types) mask |= platform::EventMask{1} << type;
  return mask;
}

// A negative uptime is raised to zero first, since converting a negative double to an unsigned
// integer is undefined.
std::uint64_t uptimeNanoseconds() { return static_cast<std::uint64_t>(std::max(platform::Clock::uptime(), 0.0) * 1e9); }

// Halves go away from zero: 10.5 becomes 11 and -10.5 becomes -11.
Point rounded(Point p) { return Point{std::round(p.x), std::round(p.y)}; }

// Must hold before postNative() narrows the target to 16 bits; NaN and infinities are refused too.
bool fitsTarget(double v) { return std::isfinite(v) && v >= -32768 && v <= 32767; }
// −D must fit a signed 16-bit location.
bool fitsCorrection(double v) { return std::isfinite(v) && v >= -32767 && v <= 32768; }

// Reads the position a newly created event carries; none when no event could be created, so
// callers need a fallback.
std::optional<Point> freshPointer() {
  const auto event = platform::SystemEvents::create();
  if (!event) return std::nullopt;
  return event->location;
}

// One replay: what it acquired, released in reverse on every way out.
class Replay {
 public:
  Replay(Point at, Point restoreTo, bool rightClick, std::int64_t expectedWindow)
      : at_(at), callerRestore_(restoreTo), rightClick_(rightClick), expectedWindow_(expectedWindow) {}

  ~Replay() {
    // The taps were given the raw receipt pointer, so they are taken down here, before the members
    // and the receipt with them are destroyed.
    removeTap(filter_, filterSource_);
    removeTap(receiptTap_, receiptSource_);
    source_.reset();
    hid_.close();
    // The outcome of this last try no longer reaches the result.
    if (cursorHidden_ && platform::SystemEvents::showCursor(display_) == 0) cursorHidden_ = false;
  }

  Landing run();

 private:
  Landing fail(std::string text);
  Landing finish();
  void append(std::string text);
  void showOwnedCursor();
  // Answers false until run() has stored the loaded calls, so it can be asked at any stage.
  bool cursorVisible() const { return calls_ && calls_->cursorIsVisible && calls_->cursorIsVisible(); }
  template <typename Condition>
  void wait(double seconds, Condition condition);
  void removeTap(std::unique_ptr<platform::EventTap>& tap, std::shared_ptr<platform::RunLoopSource>& source);
  // Left down and up are event types 1 and 2, right down and up are 3 and 4.
  std::uint32_t downType() const { return rightClick_ ? 3 : 1; }
  std::uint32_t upType() const { return rightClick_ ? 4 : 2; }
  std::int32_t postNative(std::uint32_t type, std::uint8_t pressure);

  Point at_;
  Point callerRestore_;
  bool rightClick_;
  std::int64_t expectedWindow_;

  // Where the pointer was when run() began, or the caller's point if that could not be read.
  Point restore_;
  double start_ = 0;
  std::optional<platform::SkyLight::CursorCalls> calls_;
  platform::HIDConnection hid_;
  // Owned here and shared with both tap callbacks as a raw pointer; it has to outlive the taps.
  std::unique_ptr<ReplayReceipt> receipt_;
  // The loop of the constructing thread. run() must be called on that same thread, because wait()
  // turns this loop to let the taps fire.
  std::shared_ptr<platform::ThreadRunLoop> loop_ = platform::ThreadRunLoop::current();
  std::unique_ptr<platform::EventTap> filter_;
  std::shared_ptr<platform::RunLoopSource> filterSource_;
  std::unique_ptr<platform::EventTap> receiptTap_;
  std::shared_ptr<platform::RunLoopSource> receiptSource_;
  std::unique_ptr<platform::EventSource> source_;
  SystemEvent down_;
  SystemEvent up_;
  SystemEvent restoreEvent_;
  std::uint32_t display_ = 0;
  // True while a successful hide is still owed a show.
  bool cursorHidden_ = false;
  // Set once the native button-down was accepted and the up was tried, whatever became of the up.
  bool didPost_ = false;
  std::optional<std::string> failure_;
};

// Either pointer may be null, so a replay that stopped halfway through its setup is cleaned up by
// the same path. The tap is disabled and invalidated before its source leaves the loop.
void Replay::removeTap(std::unique_ptr<platform::EventTap>& tap, std::shared_ptr<platform::RunLoopSource>& source) {
  if (tap) {
    tap->enable(false);
    tap->invalidate();
  }
  if (source) loop_->removeSource(*source);
  tap.reset();
  source.reset();
}

// Keeps the earlier cause in front: "a" followed by "b" reads "a; b".
void Replay::append(std::string text) { failure_ = failure_ ? *failure_ + "; " + text : std::move(text); }

// A failed show leaves cursorHidden_ set, so the destructor tries once more.
void Replay::showOwnedCursor() {
  if (!cursorHidden_) return;
  const std::int32_t result = platform::SystemEvents::showCursor(display_);
  if (result == 0) {
    cursorHidden_ = false;
    return;
  }
  append("cursor-show failed (" + std::to_string(result) + ")");
}

// Turns this thread's loop in 1 ms turns, in 0.5 ms slices, until the condition holds or
// the time is up; the taps fire only inside these turns.
template <typename Condition>
void Replay::wait(double seconds, Condition condition) {
  // The condition is tested before the first turn, so a wait that is already satisfied returns
  // without running the loop.
  const double deadline = platform::Clock::uptime() + seconds;
  while (!condition() && platform::Clock::uptime() < deadline) {
    const double sliceEnd = std::min(platform::Clock::uptime() + kSlice, deadline);
    while (platform::Clock::uptime() < sliceEnd) {
      loop_->runFor(kTurn, platform::RunLoopMode::defaultMode);
      // Counts the turns after which the cursor could be seen; run() reports a count above zero as
      // a failure text.
      if (cursorVisible() && receipt_) ++receipt_->visibleSamples;
    }
  }
}

// For exits before a click was posted. It replaces any earlier failure text, so a caller that
// wants to keep one has to copy it first.
Landing Replay::fail(std::string text) {
  failure_ = std::move(text);
  didPost_ = false;
  Landing landing = finish();
  landing.clickAcknowledged = false;
  landing.restoreAcknowledged = false;
  return landing;
}

// Leaves both acknowledgements to the caller, since fail() clears them and run() fills them from
// the receipt.
Landing Replay::finish() {
  Landing landing;
  landing.endedAt = freshPointer().value_or(restore_);
  landing.restoreTo = restore_;
  const double end = platform::Clock::uptime();
  const double endAgain = platform::Clock::uptime();
  landing.waitedMs = (end - start_) * 1000;
  landing.excursionMs = (endAgain - start_) * 1000;
  landing.didPost = didPost_;
  landing.failure = failure_;
  return landing;
}

// Posts at the receipt's rounded target rather than at at_, and moves the cursor there with the
// same event. The casts rely on the range check run() makes beforehand.
std::int32_t Replay::postNative(std::uint32_t type, std::uint8_t pressure) {
  platform::HIDPointerEventData data;
  data.click = 1;
  data.pressure = pressure;
  const platform::HIDLocation location{static_cast<std::int16_t>(receipt_->target.x),
                                       static_cast<std::int16_t>(receipt_->target.y)};
  return hid_.postEvent(type, location, data, kHIDDataVersion, 0, platform::HIDEventOption::setCursorPosition);
}

Landing Replay::run() {
  // The pointer's real position now is preferred to the caller's, which may have aged.
  restore_ = freshPointer().value_or(callerRestore_);
  start_ = platform::Clock::uptime();

  auto loaded = platform::SkyLight::loadCursorCalls();
  if (!loaded) {
    return fail(loaded.error() == platform::SkyLight::LoadFailure::libraryMissing ? "no SkyLight"
                                                                                  : "missing cursor symbols");
  }
  if (!loaded->mainConnectionID || !loaded->setConnectionProperty || !loaded->cursorIsVisible) {
    return fail("missing cursor symbols");
  }
  calls_ = std::move(*loaded);
  const std::int32_t connection = calls_->mainConnectionID();
  // Lets this process hide the cursor while another application is in front, which the hide
  // further down depends on.
  if (calls_->setConnectionProperty(connection, connection, "SetsCursorInBackground", true) != 0) {
    return fail("background cursor property refused");
  }

  const auto service = platform::HIDSystem::matchingService(platform::HIDSystem::kServiceClass);
  if (!service) return fail("native pointer service unavailable");
  auto opened = platform::HIDSystem::open(*service, kHIDConnectionType);
  if (!opened) return fail("native pointer service refused (" + std::to_string(opened.error()) + ")");
  hid_ = std::move(*opened);

  // Made before the taps because both receive its address as their callback data.
  receipt_ = std::make_unique<ReplayReceipt>(rounded(at_), rightClick_, expectedWindow_,
                                             static_cast<std::int64_t>(platform::ProcessInfo::processIdentifier()),
                                             makeReceiptMarker());

  // Placed at the head of the HID stage as an active tap, so its callback sees button events early
  // and may change them. The mask leaves out moves and drags.
  filter_ = platform::EventTap::create(EventTapLocation::hid, platform::EventTapPlacement::headInsert,
                                       platform::EventTapOptions::defaultTap, maskOf({1, 2, 3, 4}), filterCallback,
                                       receipt_.get());
  if (!filter_) return fail("native single-click filter unavailable");
  filterSource_ = filter_->createRunLoopSource();
  if (!filterSource_) return fail("native single-click source unavailable");
  // wait() turns the loop in the default mode; a source added only to another mode would not fire
  // there.
  loop_->addSource(*filterSource_, platform::RunLoopMode::defaultMode);
  filter_->enable(true);

  // Listens at the end of the annotated session stage, where events arrive after the filter. It
  // also watches moves, drags and the other buttons, which the filter does not.
  receiptTap_ = platform::EventTap::create(EventTapLocation::annotatedSession, platform::EventTapPlacement::tailAppend,
                                           platform::EventTapOptions::listenOnly,
                                           maskOf({1, 2, 3, 4, 5, 6, 7, 25, 26, 27}), receiptCallback, receipt_.get());
  if (!receiptTap_) return fail("receipt tap unavailable");
  receiptSource_ = receiptTap_->createRunLoopSource();
  if (!receiptSource_) return fail("receipt tap unavailable");
  loop_->addSource(*receiptSource_, platform::RunLoopMode::defaultMode);
  receiptTap_->enable(true);

  source_ = platform::EventSource::create(platform::EventSourceStateID::hidSystemState);
  if (!source_) return fail("event source unavailable");
  // With a zero interval and all events permitted, the posted events do not hold back the user's
  // own mouse and keyboard input.
  source_->setLocalEventsSuppressionInterval(0);
  source_->setLocalEventsFilterDuringSuppressionState(platform::EventFilterMask::permitAllEvents,
                                                      platform::EventSuppressionState::suppressionInterval);
  source_->setLocalEventsFilterDuringSuppressionState(platform::EventFilterMask::permitAllEvents,
                                                      platform::EventSuppressionState::remoteMouseDrag);

  const auto state = platform::EventSourceStateID::hidSystemState;
  // The first counter is widened to 64 bits, so the sum of the three cannot wrap.
  const std::uint64_t downs = std::uint64_t{platform::EventSource::counterForEventType(state, 1)} +
                              platform::EventSource::counterForEventType(state, 3) +
                              platform::EventSource::counterForEventType(state, 25);
  // Keeps the number within 1 to 32767, never zero: 0 earlier downs give 2, and 32766 give 1.
  const auto number = static_cast<std::int64_t>((downs + 1) % 32767) + 1;
  receipt_->eventNumber = number;

  const auto button = rightClick_ ? platform::MouseButtonNumber::right : platform::MouseButtonNumber::left;
  auto down = source_->createMouseEvent(downType(), at_, button);
  auto up = source_->createMouseEvent(upType(), at_, button);
  auto restore = source_->createMouseEvent(kMoveType, restore_, button);
  // The up and restore events serve only as fallbacks, but they are made now so that a failed
  // allocation ends the replay before a button is pressed.
  if (!down || !up || !restore) return fail("event allocation failed");
  for (SystemEvent* event : {&*down, &*up, &*restore}) {
    event->setIntegerValueField(SystemEvent::kMouseEventNumber, number);
    event->setIntegerValueField(SystemEvent::kMouseEventClickState, 1);
  }
  // The button events carry the shared marker, while the restore move carries the one made for
  // this replay.
  down->setIntegerValueField(SystemEvent::kSourceUserData, kReplayMarker);
  up->setIntegerValueField(SystemEvent::kSourceUserData, kReplayMarker);
  restore->setIntegerValueField(SystemEvent::kSourceUserData, receipt_->marker);
  down_ = *down;
  up_ = *up;
  restoreEvent_ = *restore;

  // Checked before the hide, so a refused coordinate never touches the cursor.
  if (!fitsTarget(receipt_->target.x) || !fitsTarget(receipt_->target.y)) {
    return fail("native click coordinate out of range");
  }

  display_ = platform::Screens::mainDisplayID();
  if (const std::int32_t hidden = platform::SystemEvents::hideCursor(display_); hidden != 0) {
    return fail("hide error " + std::to_string(hidden));
  }
  cursorHidden_ = true;
  // The hide can report success and the cursor still be seen; the replay then stops before
  // clicking.
  if (cursorVisible()) {
    showOwnedCursor();
    // Copied because fail() overwrites failure_, and a failed show should still be reported.
    const std::optional<std::string> showFailure = failure_;
    return fail(showFailure ? "cursor remained visible; " + *showFailure : "cursor remained visible");
  }

  // The baseline is taken right before the click, so that motion from the setup phase does not
  // enter the correction.
  receipt_->motion.last = freshPointer().value_or(restore_);
  receipt_->motion.introduced = {};
  receipt_->nativeButtonsSubmitted = uptimeNanoseconds();

  // When the down is refused no button is held, so no up is owed and the replay can simply fail.
  if (const std::int32_t result = postNative(downType(), 255); result != 0) {
    showOwnedCursor();
    const std::optional<std::string> showFailure = failure_;
    const std::string text = "native button submission failed (" + std::to_string(result) + ")";
    return fail(showFailure ? text + "; " + *showFailure : text);
  }

  const std::int32_t upResult = postNative(upType(), 0);
  didPost_ = true;
  if (upResult != 0) {
    // The down went through, so a button would stay pressed without an up. The wait gives the taps
    // up to 50 ms to learn the number the native down received; the prepared up then takes that
    // number, to pair with the down, and is posted as an ordinary event.
    failure_ = "native button submission failed (" + std::to_string(upResult) + ")";
    wait(0.05, [&] { return receipt_->nativeButtonNumber.has_value(); });
    if (receipt_->nativeButtonNumber) {
      receipt_->eventNumber = *receipt_->nativeButtonNumber;
      up_.setIntegerValueField(SystemEvent::kMouseEventNumber, *receipt_->nativeButtonNumber);
      restoreEvent_.setIntegerValueField(SystemEvent::kMouseEventNumber, *receipt_->nativeButtonNumber);
    }
    platform::SystemEvents::post(EventTapLocation::hid, up_);
  }

  // Returns as soon as the up is seen; after 50 ms the replay goes on and judges what has arrived.
  wait(0.05, [&] { return receipt_->receivedStages.contains(upType()); });

  std::int32_t returnCode = 0;
  std::optional<Point> correction;
  const bool stagesMissing = !receipt_->receivedStages.contains(downType()) ||
                             !receipt_->receivedStages.contains(upType());
  // Without both receipts the recorded motion is no sound basis for a correction. The error code
  // is set by hand to lead into the fallback return below.
  if (receipt_->trackingInterrupted || stagesMissing) {
    failure_ = "incomplete replay receipts";
    returnCode = platform::kIOReturnBadArgument;
  } else {
    // D is the motion to undo. For D = (500, -390) the native move posted is (-500, 390).
    const Point d = rounded(receipt_->motion.introduced);
    if (d.x == 0 && d.y == 0) {
      // Nothing has to be undone, so the return counts as received and both later waits are
      // skipped.
      receipt_->received = true;
    } else if (!fitsCorrection(d.x) || !fitsCorrection(d.y)) {
      // Kept although it does not fit the native event, because the fallback can still subtract
      // it.
      correction = d;
      failure_ = "native correction out of range";
      returnCode = platform::kIOReturnBadArgument;
    } else {
      correction = d;
      receipt_->nativeReturnSubmitted = uptimeNanoseconds();
      platform::HIDPointerEventData data;
      data.dx = static_cast<std::int32_t>(-d.x);
      data.dy = static_cast<std::int32_t>(-d.y);
      const platform::HIDLocation location{static_cast<std::int16_t>(-d.x), static_cast<std::int16_t>(-d.y)};
      returnCode = hid_.postEvent(kMoveType, location, data, kHIDDataVersion, 0,
                                  platform::HIDEventOption::setRelativeCursorPosition);
    }
  }

  // Waits only when the native return was accepted; otherwise the fallback below has its own wait.
  if (returnCode == 0 && !receipt_->received) wait(0.25, [&] { return receipt_->received; });
  if (!receipt_->received && !failure_) {
    failure_ = "native return unacknowledged (" + std::to_string(returnCode) + ")";
  }

  if (returnCode != 0) {
    // No native return is under way, so its time stamp is withdrawn before the fallback move is
    // posted.
    receipt_->nativeReturnSubmitted.reset();
    if (correction) {
      // A correction that is not a finite number gives no place to go; the restore point stays.
      if (const auto now = freshPointer()) {
        // Subtracting D from the current position keeps motion outside D. With the pointer at
        // (805, 12) and D = (500, -390) it goes to (305, 402). With no correction the event keeps
        // restore_.
        const Point back{now->x - correction->x, now->y - correction->y};
        if (std::isfinite(back.x) && std::isfinite(back.y)) restoreEvent_.location = back;
      }
    }
    platform::SystemEvents::post(EventTapLocation::hid, restoreEvent_);
    if (!receipt_->received) wait(0.25, [&] { return receipt_->received; });
  }

  // Read again here, since receipts may have come in during the return waits.
  bool clickAcknowledged = receipt_->receivedStages.contains(downType()) &&
                           receipt_->receivedStages.contains(upType());
  // Each of these findings withdraws the click acknowledgement even though both stages were seen.
  // An interrupted filter is named only when no wrong click count was recorded.
  if (receipt_->unexpectedClickCount) {
    append("native replay click count was " + std::to_string(*receipt_->unexpectedClickCount) + ", expected 1");
    clickAcknowledged = false;
  } else if (receipt_->clickFilterInterrupted) {
    append("native single-click filter interrupted");
    clickAcknowledged = false;
  }
  if (receipt_->mismatchedButtonNumber) {
    append("native button pair number mismatch");
    clickAcknowledged = false;
  }
  if (receipt_->wrongWindow) {
    append("replay routed to window " + std::to_string(*receipt_->wrongWindow) + ", expected " +
           std::to_string(expectedWindow_));
    clickAcknowledged = false;
  }

  // These general texts are used only when no more specific cause was recorded.
  if (!clickAcknowledged && !failure_) {
    failure_ = "click acknowledgement timed out";
  } else if (!receipt_->received && !failure_) {
    failure_ = "restore event acknowledgement timed out";
  }
  // Adds to the failure text but leaves both acknowledgements as they are.
  if (receipt_->visibleSamples > 0) append("cursor became visible during replay");
  // Comes after the waits for the return, so the trip to the target and back stays hidden.
  showOwnedCursor();

  Landing landing = finish();
  landing.didPost = true;
  landing.clickAcknowledged = clickAcknowledged;
  landing.restoreAcknowledged = receipt_->received;
  return landing;
}

}  // namespace

Landing post(Point at, Point restoreTo, bool rightClick, std::int64_t expectedWindow) {
  Replay replay(at, restoreTo, rightClick, expectedWindow);
  return replay.run();
}

// Takes x from the item's centre and y from the band's. An item spanning x 100 to 125 in a band
// from y 0 to 24 gives (113, 12). Bands under 1 point and items under 4 points in either direction
// give none.
std::optional<Point> target(const platform::Rect& itemFrame, const platform::Rect& band) {
  if (band.width() < 1 || band.height() < 1 || itemFrame.width() < 4 || itemFrame.height() < 4) return std::nullopt;
  const auto inBand = [&](Point p) {
    return band.minX() <= p.x && p.x <= band.maxX() && band.minY() <= p.y && p.y <= band.maxY();
  };
  if (!inBand(Point{itemFrame.midX(), itemFrame.midY()})) return std::nullopt;
  const Point point{std::round(itemFrame.midX()), std::round(band.midY())};
  // Rounding can push the point out: with the centre and the band's right edge both at 112.5, x
  // becomes 113 and there is no target.
  if (!inBand(point)) return std::nullopt;
  return point;
}

// Turns the mouse location, measured up from the bottom, into one measured down from the top. On a
// primary screen 900 high, y = 880 becomes 20. The screen with its origin at (0, 0) sets the
// height, even when the pointer is on another one.
std::optional<Point> pointerLocation() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  const auto primary = std::find_if(screens.begin(), screens.end(), [](const platform::Screen& screen) {
    return screen.frame.minX() == 0 && screen.frame.minY() == 0;
  });
  const std::optional<platform::Screen> chosen = primary != screens.end() ? *primary : platform::Screens::main();
  if (!chosen) return std::nullopt;
  const Point mouse = platform::InputState::mouseLocation();
  return Point{mouse.x, chosen->frame.height() - mouse.y};
}

// Looks for an on-screen window of the process outside the normal layer 0 that reaches below the
// bar. With barBottom at 24, an item window from 0 to 24 does not count, while a menu from 24 to
// 300 does.
bool panelIsOpen(pid_t pid, double barBottom) {
  const auto windows = platform::WindowServer::windowList(platform::WindowListOption::onScreenExcludingDesktop);
  return std::any_of(windows.begin(), windows.end(), [&](const platform::WindowInfo& window) {
    return window.ownerPid == pid && window.layer != 0 && window.bounds.maxY() > barBottom &&
           window.bounds.height() >= 1;
  });
}

}  // namespace DodiRerClickReplay
