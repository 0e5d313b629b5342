#include "platform/sim/InputWorld.h"

#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

using platform::EventTapLocation;
using platform::SystemEvent;

bool isDown(std::uint32_t type) { return type == 1 || type == 3 || type == 25; }
bool isUp(std::uint32_t type) { return type == 2 || type == 4 || type == 26; }
bool isKey(std::uint32_t type) { return type == 10 || type == 11; }
bool isPointerEvent(std::uint32_t type) { return (type >= 1 && type <= 7) || (type >= 25 && type <= 27); }
std::size_t slot(EventTapLocation location) { return std::min<std::size_t>(static_cast<std::size_t>(location), 2); }

}  // namespace

InputWorld& InputWorld::shared() {
  static InputWorld* world = new InputWorld();  // taps may fire during exit
  static const bool wired = (installApplicationDelivery(*world), true);
  (void)wired;
  return *world;
}

void InputWorld::reset() {
  std::lock_guard lock(mutex_);
  faults_ = {};
  keyboard_ = {};
  beforePost_ = nullptr;
  taps_.clear();
  for (auto& order : order_) order.clear();
  queue_.clear();
  waiting_.reset();
  counters_.clear();
  downsSeen_ = 0;
  lastDownNumber_ = 0;
  lastDownType_ = 0;
  lastDownLocation_ = {};
  lastDownTime_ = -1e9;
  lastClickState_ = 0;
  delivered_.clear();
  deliveredKeys_.clear();
  hideLevel_ = 0;
  forcedVisible_ = false;
  setsCursorInBackground_ = false;
  cursorShown_ = platform::Cursor::arrow;
  lastInputAt_.clear();
  lastAnyInputAt_.reset();
  commandDragItem_.reset();
  heldModifiers_ = 0;
}

const SimWindow* InputWorld::windowAt(Desktop& desktop, platform::Point global) {
  for (const SimWindow& window : desktop.windows()) {
    if (!window.onScreen || window.ignoresMouse || window.alpha <= 0) continue;
    if (window.bounds.contains(global)) return &window;
  }
  return nullptr;
}

// Where the event enters: the system's stamps, and for hardware and native buttons the
// HID system's numbering and click counting.
void InputWorld::stamp(SystemEvent& event, EventOrigin origin) {
  const double now = platform::RunLoop::main().uptime();
  event.timestamp = static_cast<std::uint64_t>(std::max(now, 0.0) * 1e9);
  lastInputAt_[event.type] = now;
  lastAnyInputAt_ = now;
  if (origin == EventOrigin::hardware) {
    event.sourceUnixProcessID = 0;
    if (keyboard_.capsLock) event.flags |= platform::ModifierFlag::capsLock;
  } else {
    event.sourceUnixProcessID = platform::ProcessInfo::processIdentifier();
    if (origin == EventOrigin::native) event.sourceStateID = 1;
  }
  if (origin == EventOrigin::posted) return;
  if (isDown(event.type)) {
    ++counters_[event.type];
    event.mouseEventNumber = static_cast<std::int64_t>((downsSeen_ + 1) % 32767) + 1;
    ++downsSeen_;
    const double dx = event.location.x - lastDownLocation_.x;
    const double dy = event.location.y - lastDownLocation_.y;
    // A clock that went back belongs to a fresh world, not to the last click.
    const bool continues = event.type == lastDownType_ && now >= lastDownTime_ && now - lastDownTime_ <= kDoubleClickInterval &&
                           std::hypot(dx, dy) <= kDoubleClickDistance;
    lastClickState_ = continues ? lastClickState_ + 1 : 1;
    lastDownType_ = event.type;
    lastDownLocation_ = event.location;
    lastDownTime_ = now;
    lastDownNumber_ = event.mouseEventNumber;
    event.clickState = lastClickState_;
  } else if (isUp(event.type)) {
    ++counters_[event.type];
    event.mouseEventNumber = lastDownNumber_;
    event.clickState = std::max<std::int64_t>(lastClickState_, 1);
  } else {
    ++counters_[event.type];
  }
}

void InputWorld::submit(SystemEvent event, EventOrigin origin, std::optional<platform::Point> relative,
                        EventTapLocation entry) {
  {
    std::lock_guard lock(mutex_);
    stamp(event, origin);
    if (origin == EventOrigin::posted) ++counters_[event.type];
    InFlight flight;
    flight.id = nextEventId_++;
    flight.event = event;
    flight.origin = origin;
    flight.relative = relative;
    if (entry == EventTapLocation::session) flight.stage = Stage::pointer;
    if (entry == EventTapLocation::annotatedSession) flight.stage = Stage::annotatedTaps;
    queue_.push_back(std::move(flight));
  }
  pump();
}

std::uint32_t InputWorld::counter(std::uint32_t type) {
  std::lock_guard lock(mutex_);
  const auto found = counters_.find(type);
  return found == counters_.end() ? 0 : found->second;
}

void InputWorld::noteInput(std::uint32_t type) {
  std::lock_guard lock(mutex_);
  const double now = platform::RunLoop::main().uptime();
  lastInputAt_[type] = now;
  lastAnyInputAt_ = now;
}

std::optional<double> InputWorld::lastInputAt(std::optional<std::uint32_t> type) {
  std::lock_guard lock(mutex_);
  if (!type) return lastAnyInputAt_;
  const auto found = lastInputAt_.find(*type);
  if (found == lastInputAt_.end()) return std::nullopt;
  return found->second;
}

std::vector<SystemEvent> InputWorld::delivered() {
  std::lock_guard lock(mutex_);
  return {delivered_.begin(), delivered_.end()};
}

std::vector<SystemEvent> InputWorld::deliveredKeys() {
  std::lock_guard lock(mutex_);
  return {deliveredKeys_.begin(), deliveredKeys_.end()};
}

void InputWorld::pump() {
  for (;;) {
    SystemEvent ready;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty() || waiting_) return;
      if (!advanceFront()) return;
      ready = queue_.front().event;
      queue_.pop_front();
      const bool button = isDown(ready.type) || isUp(ready.type);
      if (button) {
        delivered_.push_back(ready);
        if (delivered_.size() > kDeliveredKept) delivered_.pop_front();
      }
      if (isKey(ready.type)) {
        deliveredKeys_.push_back(ready);
        if (deliveredKeys_.size() > kDeliveredKept) deliveredKeys_.pop_front();
      }
    }
    Delivery deliver;
    {
      std::lock_guard lock(mutex_);
      deliver = delivery_;
    }
    if (!deliver) continue;
    // Delivery may run nested input (a menu that tracks), so it happens outside the lock.
    if (platform::RunLoop::main().isMainThread() && !platform::ThreadRunLoop::isInTurn()) {
      deliver(ready);
    } else {
      (void)platform::MainQueue::async([deliver, ready] { deliver(ready); });
    }
  }
}

void InputWorld::setApplicationDelivery(Delivery delivery) {
  std::lock_guard lock(mutex_);
  delivery_ = std::move(delivery);
}

bool InputWorld::advanceFront() {
  InFlight& front = queue_.front();
  for (;;) {
    switch (front.stage) {
      case Stage::hidTaps:
        if (!walkTaps(front, EventTapLocation::hid)) return false;
        front.stage = Stage::pointer;
        front.nextTap = 0;
        break;
      case Stage::pointer: {
        Desktop& desktop = Desktop::shared();
        // This may run on a replay's thread: the desktop's lock keeps the main thread's
        // changes to the pointer and the window list out while the event reads them.
        const auto held = desktop.lock();
        if (isPointerEvent(front.event.type)) {
          if (front.relative) {
            const platform::Point at = desktop.pointer();
            front.event.location = {at.x + front.relative->x, at.y + front.relative->y};
          }
          desktop.setPointer(front.event.location);
        }
        const SimWindow* under = windowAt(desktop, front.event.location);
        front.event.windowUnderPointer = under ? static_cast<std::int64_t>(under->number) : 0;
        if (faults_.sessionClickState && front.origin == EventOrigin::native &&
            (isDown(front.event.type) || isUp(front.event.type))) {
          front.event.clickState = *faults_.sessionClickState;
        }
        front.stage = Stage::sessionTaps;
        front.nextTap = 0;
        break;
      }
      case Stage::sessionTaps:
        if (!walkTaps(front, EventTapLocation::session)) return false;
        front.stage = Stage::annotatedTaps;
        front.nextTap = 0;
        break;
      case Stage::annotatedTaps:
        if (!walkTaps(front, EventTapLocation::annotatedSession)) return false;
        front.stage = Stage::deliver;
        break;
      case Stage::deliver:
        return true;
    }
  }
}

// Listen-only taps get a copy on their loop and the event goes on; at an active tap the
// event waits for the loop's turn.
bool InputWorld::walkTaps(InFlight& front, EventTapLocation location) {
  const auto& order = order_[slot(location)];
  for (; front.nextTap < order.size(); ++front.nextTap) {
    const std::uint64_t id = order[front.nextTap];
    const auto found = taps_.find(id);
    if (found == taps_.end()) continue;
    const Tap& tap = found->second;
    if (!tap.valid || !tap.enabled || !tap.source) continue;
    if (front.event.type >= 64 || !(tap.mask & (platform::EventMask{1} << front.event.type))) continue;
    const auto loop = tap.source->loop();
    if (!loop) continue;
    if (tap.options == platform::EventTapOptions::listenOnly) {
      loop->perform(tap.source->mode(), [id, copy = front.event] { InputWorld::shared().runListener(id, copy); });
      continue;
    }
    waiting_ = Waiting{front.id, id};
    loop->perform(tap.source->mode(), [id, event = front.id] { InputWorld::shared().runActiveTap(event, id); });
    return false;
  }
  return true;
}

void InputWorld::runActiveTap(std::uint64_t eventId, std::uint64_t tapId) {
  SystemEvent copy;
  platform::EventTapCallBack callback = nullptr;
  void* userInfo = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!waiting_ || waiting_->event != eventId || waiting_->tap != tapId || queue_.empty()) return;
    const auto found = taps_.find(tapId);
    if (found == taps_.end() || !found->second.valid || !found->second.enabled || !found->second.callback) {
      waiting_.reset();
      ++queue_.front().nextTap;
    } else {
      copy = queue_.front().event;
      callback = found->second.callback;
      userInfo = found->second.userInfo;
    }
  }
  if (callback) {
    SystemEvent* answer = callback(nullptr, copy.type, &copy, userInfo);
    std::lock_guard lock(mutex_);
    if (waiting_ && waiting_->event == eventId && waiting_->tap == tapId && !queue_.empty()) {
      waiting_.reset();
      if (!answer) {
        queue_.pop_front();
      } else {
        queue_.front().event = *answer;
        ++queue_.front().nextTap;
      }
    }
  }
  pump();
}

void InputWorld::runListener(std::uint64_t tapId, SystemEvent event) {
  platform::EventTapCallBack callback = nullptr;
  void* userInfo = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto found = taps_.find(tapId);
    if (found == taps_.end() || !found->second.valid || !found->second.enabled) return;
    callback = found->second.callback;
    userInfo = found->second.userInfo;
  }
  if (callback) (void)callback(nullptr, event.type, &event, userInfo);
}

void InputWorld::runPseudo(std::uint64_t tapId, std::uint32_t pseudoType) {
  platform::EventTapCallBack callback = nullptr;
  void* userInfo = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto found = taps_.find(tapId);
    if (found == taps_.end() || !found->second.valid) return;
    callback = found->second.callback;
    userInfo = found->second.userInfo;
  }
  SystemEvent none;
  if (callback) (void)callback(nullptr, pseudoType, &none, userInfo);
}

bool InputWorld::releaseWaiter(std::uint64_t tap) {
  if (!waiting_ || waiting_->tap != tap || queue_.empty()) return false;
  waiting_.reset();
  ++queue_.front().nextTap;
  return true;
}

void InputWorld::disableTaps(EventTapLocation location, std::uint32_t pseudoType) {
  bool released = false;
  {
    std::lock_guard lock(mutex_);
    for (const std::uint64_t id : order_[slot(location)]) {
      Tap& tap = taps_[id];
      if (!tap.valid || !tap.enabled) continue;
      tap.enabled = false;
      released = releaseWaiter(id) || released;
      if (const auto loop = tap.source ? tap.source->loop() : nullptr) {
        loop->perform(tap.source->mode(), [id, pseudoType] { InputWorld::shared().runPseudo(id, pseudoType); });
      }
    }
  }
  if (released) pump();
}

std::optional<std::uint64_t> InputWorld::addTap(EventTapLocation location, platform::EventTapPlacement placement,
                                                platform::EventTapOptions options, platform::EventMask mask,
                                                platform::EventTapCallBack callback, void* userInfo) {
  std::lock_guard lock(mutex_);
  if (faults_.tapsRefused.contains(location)) return std::nullopt;
  constexpr platform::EventMask keyEvents = platform::eventMask(platform::EventType::keyDown) |
                                            platform::eventMask(platform::EventType::keyUp) |
                                            platform::eventMask(platform::EventType::flagsChanged);
  const bool mayListenToKeys = keyboard_.inputMonitoring == platform::InputMonitoring::Access::granted ||
                               keyboard_.listenTapsWithoutAccess;
  if ((mask & keyEvents) != 0 && !mayListenToKeys) return std::nullopt;
  const std::uint64_t id = nextTapId_++;
  Tap tap;
  tap.location = location;
  tap.options = options;
  tap.mask = mask;
  tap.callback = callback;
  tap.userInfo = userInfo;
  tap.enabled = true;
  taps_.emplace(id, std::move(tap));
  auto& order = order_[slot(location)];
  if (placement == platform::EventTapPlacement::headInsert) {
    order.insert(order.begin(), id);
    // An event part-way through this location, or held at its first tap, must not meet a tap twice.
    if (!queue_.empty()) {
      InFlight& front = queue_.front();
      const bool here = (location == EventTapLocation::hid && front.stage == Stage::hidTaps) ||
                        (location == EventTapLocation::session && front.stage == Stage::sessionTaps) ||
                        (location == EventTapLocation::annotatedSession && front.stage == Stage::annotatedTaps);
      if (here && (front.nextTap > 0 || waiting_)) ++front.nextTap;
    }
  } else {
    order.push_back(id);
  }
  return id;
}

std::shared_ptr<platform::RunLoopSource> InputWorld::sourceFor(std::uint64_t tapId) {
  std::lock_guard lock(mutex_);
  const auto found = taps_.find(tapId);
  if (found == taps_.end() || !found->second.valid) return nullptr;
  if (faults_.tapSourcesRefused.contains(found->second.location)) return nullptr;
  if (!found->second.source) found->second.source = std::make_shared<platform::RunLoopSource>();
  return found->second.source;
}

void InputWorld::enableTap(std::uint64_t tapId, bool on) {
  bool released = false;
  {
    std::lock_guard lock(mutex_);
    const auto found = taps_.find(tapId);
    if (found == taps_.end() || !found->second.valid) return;
    found->second.enabled = on;
    if (!on) released = releaseWaiter(tapId);
  }
  if (released) pump();
}

bool InputWorld::tapEnabled(std::uint64_t tapId) {
  std::lock_guard lock(mutex_);
  const auto found = taps_.find(tapId);
  return found != taps_.end() && found->second.valid && found->second.enabled;
}

void InputWorld::invalidateTap(std::uint64_t tapId) {
  bool released = false;
  {
    std::lock_guard lock(mutex_);
    const auto found = taps_.find(tapId);
    if (found == taps_.end()) return;
    found->second.valid = false;
    found->second.enabled = false;
    released = releaseWaiter(tapId);
    dropDeadTaps();
  }
  if (released) pump();
}

// Dead taps leave the order only while no event is part-way through it.
void InputWorld::dropDeadTaps() {
  if (!queue_.empty()) return;
  for (auto& order : order_) {
    std::erase_if(order, [&](std::uint64_t id) { return !taps_.contains(id) || !taps_[id].valid; });
  }
  std::erase_if(taps_, [](const auto& entry) { return !entry.second.valid; });
}

std::size_t InputWorld::liveTapCount() {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(taps_.begin(), taps_.end(), [](const auto& entry) { return entry.second.valid; }));
}

std::int32_t InputWorld::hideCursor() {
  std::lock_guard lock(mutex_);
  if (faults_.hideCursorResult != 0) return faults_.hideCursorResult;
  ++hideLevel_;
  return 0;
}

std::int32_t InputWorld::showCursor() {
  std::lock_guard lock(mutex_);
  if (faults_.showCursorResult != 0) return faults_.showCursorResult;
  hideLevel_ = std::max(0, hideLevel_ - 1);
  return 0;
}

bool InputWorld::cursorVisible() {
  std::lock_guard lock(mutex_);
  return hideLevel_ == 0 || forcedVisible_ || faults_.cursorStaysVisible;
}

void InputWorld::setCursorForcedVisible(bool on) {
  std::lock_guard lock(mutex_);
  forcedVisible_ = on;
}

int InputWorld::cursorHideLevel() {
  std::lock_guard lock(mutex_);
  return hideLevel_;
}

void InputWorld::setSetsCursorInBackground(bool on) {
  std::lock_guard lock(mutex_);
  setsCursorInBackground_ = on;
}

bool InputWorld::setsCursorInBackground() {
  std::lock_guard lock(mutex_);
  return setsCursorInBackground_;
}

void InputWorld::setCursorShown(platform::Cursor cursor) {
  std::lock_guard lock(mutex_);
  cursorShown_ = cursor;
}

platform::Cursor InputWorld::cursorShown() {
  std::lock_guard lock(mutex_);
  return cursorShown_;
}

}  // namespace sim
