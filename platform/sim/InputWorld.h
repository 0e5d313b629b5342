#pragma once

#include "platform/Cursor.h"
#include "platform/Event.h"
#include "platform/Geometry.h"
#include "platform/InputMonitoring.h"
#include "platform/KeyboardInputSource.h"
#include "platform/SystemEvents.h"
#include "platform/sim/FocusedText.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/types.h>
#include <vector>

namespace sim {

class Desktop;
struct SimWindow;

// What tests make go wrong on the way of a replayed click.
struct InputFaults {
  bool cursorSymbolsMissing = false;       // the private cursor calls cannot be found
  std::int32_t connectionPropertyResult = 0;
  bool hidServiceMissing = false;
  std::int32_t hidOpenResult = 0;
  std::set<platform::EventTapLocation> tapsRefused;
  std::set<platform::EventTapLocation> tapSourcesRefused;
  bool eventSourceRefused = false;
  bool eventAllocationFails = false;
  bool pointerUnreadable = false;          // a fresh event cannot be made
  std::int32_t hideCursorResult = 0;
  std::int32_t showCursorResult = 0;
  bool cursorStaysVisible = false;         // hiding reports success, the cursor stays in sight
  // Raw event type -> the code every native post of that type gets instead of going through.
  std::map<std::uint32_t, std::int32_t> nativePostResults;
  // The program's native button events reach the session with this click state whatever
  // the taps before did (the system counted them into a double click).
  std::optional<std::int64_t> sessionClickState;
};

enum class EventOrigin { hardware, native, posted };

// The keyboard's side of the world: the permissions and states a key listener reads, and the
// text that has the keyboard in each other application. Main thread.
struct KeyboardState {
  platform::InputMonitoring::Access inputMonitoring = platform::InputMonitoring::Access::unknown;
  // Key-event taps are made although the check says no (the check can lag the real grant).
  bool listenTapsWithoutAccess = false;
  bool secureInput = false;
  // The caps lock key's latch: every hardware event carries its flag while it is on.
  bool capsLock = false;
  platform::KeyboardInputSource::Kind inputSource = platform::KeyboardInputSource::Kind::keyboardLayout;
  std::map<pid_t, FocusedText> focusedTexts;
};

// The input side of the simulated window server: the event stream with its taps, the HID
// system's counters and numbering, the cursor, and what reached a window. A posted event
// goes through the HID taps, moves the pointer, finds the window under it, goes through
// the session taps and is delivered. The click state and event number are given where
// the event enters the HID system, so that a tap there sees and may change them. A tap's
// callback runs on its source's thread loop; an event waits at an active tap until that
// loop turns, and later events queue behind it.
class InputWorld {
 public:
  static constexpr double kDoubleClickInterval = 0.5;
  static constexpr double kDoubleClickDistance = 4;
  static constexpr std::size_t kDeliveredKept = 512;

  static InputWorld& shared();
  void reset();

  InputFaults& faults() { return faults_; }
  KeyboardState& keyboard() { return keyboard_; }
  // Runs before each native post and each post at the HID tap, with the event's raw type:
  // where a test makes things happen in the middle of a replay.
  std::function<void(std::uint32_t type)>& beforePost() { return beforePost_; }

  // --- The stream ---
  // Hands an event that came through to the application side (menus that track, the
  // program's windows and monitors); runs on the main thread. Without it events are only
  // recorded.
  using Delivery = std::function<void(const platform::SystemEvent&)>;
  void setApplicationDelivery(Delivery delivery);
  // `relative`: a native move by a distance, resolved where the pointer moves. `entry`: the
  // tap location a posted event enters at; taps before it never see it.
  void submit(platform::SystemEvent event, EventOrigin origin, std::optional<platform::Point> relative = {},
              platform::EventTapLocation entry = platform::EventTapLocation::hid);
  std::uint32_t counter(std::uint32_t type);
  // Input the driver hands straight to the application (keys, scrolling) still counts as
  // input the HID system saw at this moment.
  void noteInput(std::uint32_t type);
  // The uptime of the last input event of a raw type, or of any type; none before the first.
  std::optional<double> lastInputAt(std::optional<std::uint32_t> type);
  // The status item the window server is dragging for a posted Command press; none between drags.
  std::optional<std::uint64_t>& commandDragItem() { return commandDragItem_; }
  // The modifier keys held at the last button press: the drags that follow carry them.
  std::uint64_t& heldModifiers() { return heldModifiers_; }
  // Button events that reached a window (or the bare desktop), oldest first.
  std::vector<platform::SystemEvent> delivered();
  // Key-downs and key-ups that came through to delivery, oldest first (the last kDeliveredKept).
  std::vector<platform::SystemEvent> deliveredKeys();
  // Switches off every enabled tap at a location, as the system does after a time-out or
  // for user input; each callback hears the pseudo-type on its loop.
  void disableTaps(platform::EventTapLocation location, std::uint32_t pseudoType);

  // --- Taps (the platform's EventTap) ---
  // Taps that listen to key events are refused without Input Monitoring.
  std::optional<std::uint64_t> addTap(platform::EventTapLocation location, platform::EventTapPlacement placement,
                                      platform::EventTapOptions options, platform::EventMask mask,
                                      platform::EventTapCallBack callback, void* userInfo);
  std::shared_ptr<platform::RunLoopSource> sourceFor(std::uint64_t tap);
  void enableTap(std::uint64_t tap, bool on);
  bool tapEnabled(std::uint64_t tap);
  void invalidateTap(std::uint64_t tap);
  std::size_t liveTapCount();

  // --- The cursor ---
  std::int32_t hideCursor();
  std::int32_t showCursor();
  bool cursorVisible();
  void setCursorForcedVisible(bool on);
  int cursorHideLevel();
  void setSetsCursorInBackground(bool on);
  bool setsCursorInBackground();
  // Which cursor shows at the pointer: what the program's window under it asks for, else the arrow.
  void setCursorShown(platform::Cursor cursor);
  platform::Cursor cursorShown();

  // The front window under a global point that takes the mouse, if any. Off the main thread,
  // only under the desktop's lock.
  static const SimWindow* windowAt(Desktop& desktop, platform::Point global);

 private:
  struct Tap {
    platform::EventTapLocation location = platform::EventTapLocation::hid;
    platform::EventTapOptions options = platform::EventTapOptions::defaultTap;
    platform::EventMask mask = 0;
    platform::EventTapCallBack callback = nullptr;
    void* userInfo = nullptr;
    bool enabled = false;
    bool valid = true;
    std::shared_ptr<platform::RunLoopSource> source;
  };
  enum class Stage { hidTaps, pointer, sessionTaps, annotatedTaps, deliver };
  struct InFlight {
    std::uint64_t id = 0;
    platform::SystemEvent event;
    EventOrigin origin = EventOrigin::hardware;
    std::optional<platform::Point> relative;
    Stage stage = Stage::hidTaps;
    std::size_t nextTap = 0;
  };
  struct Waiting {
    std::uint64_t event = 0;
    std::uint64_t tap = 0;
  };

  // Moves the queue forward as far as it goes; delivers outside the lock.
  void pump();
  // Walks the front event on under the lock; true when it is ready for delivery.
  bool advanceFront();
  bool walkTaps(InFlight& front, platform::EventTapLocation location);
  void runActiveTap(std::uint64_t event, std::uint64_t tap);
  void runListener(std::uint64_t tap, platform::SystemEvent event);
  void runPseudo(std::uint64_t tap, std::uint32_t pseudoType);
  // The front event no longer waits for `tap`; true when it did.
  bool releaseWaiter(std::uint64_t tap);
  void stamp(platform::SystemEvent& event, EventOrigin origin);
  void dropDeadTaps();

  std::mutex mutex_;
  InputFaults faults_;
  KeyboardState keyboard_;
  std::function<void(std::uint32_t)> beforePost_;
  Delivery delivery_;
  std::map<std::uint64_t, Tap> taps_;
  std::vector<std::uint64_t> order_[3];
  std::uint64_t nextTapId_ = 1;
  std::deque<InFlight> queue_;
  std::optional<Waiting> waiting_;
  std::uint64_t nextEventId_ = 1;
  std::map<std::uint32_t, std::uint32_t> counters_;
  std::uint64_t downsSeen_ = 0;
  std::int64_t lastDownNumber_ = 0;
  std::uint32_t lastDownType_ = 0;
  platform::Point lastDownLocation_;
  double lastDownTime_ = -1e9;
  std::int64_t lastClickState_ = 0;
  std::deque<platform::SystemEvent> delivered_;
  std::deque<platform::SystemEvent> deliveredKeys_;
  int hideLevel_ = 0;
  bool forcedVisible_ = false;
  bool setsCursorInBackground_ = false;
  platform::Cursor cursorShown_ = platform::Cursor::arrow;
  std::map<std::uint32_t, double> lastInputAt_;
  std::optional<double> lastAnyInputAt_;
  std::optional<std::uint64_t> commandDragItem_;
  std::uint64_t heldModifiers_ = 0;
};

// Wires the stream's delivery to the window server's input routing; runs once, when the
// input world is first used.
void installApplicationDelivery(InputWorld& world);

// The window server's own Command-drag of a status item: a left press with Command on
// an item's window takes the item, the drags follow it and the release drops it at the
// release's x, remembered as `Driver::commandDrag` remembers it. True when the event belonged
// to such a drag, which the application never sees. Main thread.
bool windowServerTakesCommandDrag(Desktop& desktop, const platform::SystemEvent& event);

}  // namespace sim
