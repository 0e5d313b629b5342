/*
 * Recognises the events of a running click replay and notes in a shared ReplayReceipt how far the
 * replay got. Both tap callbacks reach the receipt through their user pointer and hand back the
 * event they were given. An unmarked event counts only from the moment its submission time has
 * been stored in the receipt, so that time has to be set for the buttons and for the pointer's
 * return. ownsClick() works without a receipt, from the process and user data alone.
 */
#include "menu-bar/replay/ReplayReceipt.h"

#include "platform/ProcessInfo.h"
#include "platform/posix/RandomBytes.h"

#include <cstring>

namespace DodiRerClickReplay {
namespace {

using platform::SystemEvent;

// Types 1 to 4 are left down, left up, right down and right up.
bool isButtonType(std::uint32_t type) { return type >= 1 && type <= 4; }
bool isSwitchedOff(std::uint32_t type) {
  return type == platform::kEventTapDisabledByTimeout || type == platform::kEventTapDisabledByUserInput;
}

}  // namespace

bool ReplayReceipt::isOwnNativeButton(const SystemEvent& event) const {
  if (!nativeButtonsSubmitted) return false;
  return event.sourceUnixProcessID == processID && event.sourceUserData == 0 &&
         event.timestamp >= *nativeButtonsSubmitted && isButtonType(event.type);
}

bool ReplayReceipt::isOwnMarked(const SystemEvent& event) const {
  return event.sourceUnixProcessID == processID && event.sourceUserData == kReplayMarker &&
         event.mouseEventNumber == eventNumber;
}

std::int64_t receiptMarkerFromBits(std::uint64_t bits) {
  // Bits of 0 give 1, and the largest remainder, kReplayMarker - 2, gives kReplayMarker - 1.
  return 1 + static_cast<std::int64_t>(bits % static_cast<std::uint64_t>(kReplayMarker - 1));
}

std::int64_t makeReceiptMarker() {
  const auto bytes = posix::randomBytes(sizeof(std::uint64_t));
  std::uint64_t bits = 0;
  // When the random bytes come back short, bits stays 0 and the marker is 1, still within range.
  if (bytes.size() == sizeof bits) std::memcpy(&bits, bytes.data(), sizeof bits);
  return receiptMarkerFromBits(bits);
}

SystemEvent* filterCallback(platform::EventTapProxy, std::uint32_t type, SystemEvent* event, void* userInfo) {
  auto* receipt = static_cast<ReplayReceipt*>(userInfo);
  if (!receipt || !event) return event;
  // A switched-off notice is no mouse event, so it is dealt with before any field of the event is
  // read.
  if (isSwitchedOff(type)) {
    receipt->clickFilterInterrupted = true;
    return event;
  }
  if (!receipt->nativeButtonsSubmitted) return event;
  const bool pairType = receipt->rightClick ? (type == 3 || type == 4) : (type == 1 || type == 2);
  if (!pairType) return event;
  // The location must equal the target exactly, so an unmarked press of this process elsewhere
  // keeps its click state.
  const bool own = event->sourceUnixProcessID == receipt->processID && event->sourceUserData == 0 &&
                   event->location.x == receipt->target.x && event->location.y == receipt->target.y &&
                   event->timestamp >= *receipt->nativeButtonsSubmitted;
  if (own) event->setIntegerValueField(SystemEvent::kMouseEventClickState, 1);
  return event;
}

SystemEvent* receiptCallback(platform::EventTapProxy, std::uint32_t type, SystemEvent* event, void* userInfo) {
  auto* receipt = static_cast<ReplayReceipt*>(userInfo);
  if (!receipt || !event) return event;
  if (isSwitchedOff(type)) {
    receipt->trackingInterrupted = true;
    return event;
  }
  const std::int64_t pid = event->integerValueField(SystemEvent::kSourceUnixProcessID);
  const std::int64_t userData = event->integerValueField(SystemEvent::kSourceUserData);
  // Type 5 is a pointer move. The first one that fits ends the wait, and returning here keeps the
  // jump back out of the motion sums.
  if (type == 5 && receipt->nativeReturnSubmitted && pid == receipt->processID && userData == 0 &&
      event->timestamp >= *receipt->nativeReturnSubmitted) {
    receipt->received = true;
    receipt->nativeReturnSubmitted.reset();
    return event;
  }
  const bool own = receipt->isOwnNativeButton(*event);
  const bool marked = receipt->isOwnMarked(*event);
  // The jump is measured from the last event of any origin, so this must run before motion.last is
  // replaced. With last.x at 100 and an own press at 340, introduced.x grows by 240.
  if (own || marked) {
    receipt->motion.introduced.x += event->location.x - receipt->motion.last.x;
    receipt->motion.introduced.y += event->location.y - receipt->motion.last.y;
  }
  receipt->motion.last = event->location;
  if (own) {
    const std::int64_t clickState = event->integerValueField(SystemEvent::kMouseEventClickState);
    if (clickState != 1) receipt->unexpectedClickCount = clickState;
    const std::int64_t number = event->integerValueField(SystemEvent::kMouseEventNumber);
    if (type == 1 || type == 3) receipt->nativeButtonNumber = number;
    // A button-up with no button-down recorded before it counts as a mismatch too.
    if ((type == 2 || type == 4) && (!receipt->nativeButtonNumber || *receipt->nativeButtonNumber != number)) {
      receipt->mismatchedButtonNumber = true;
    }
  }
  if (own || marked) {
    receipt->receivedStages.insert(type);
    const std::int64_t window = event->integerValueField(SystemEvent::kWindowUnderMousePointerThatCanHandleThisEvent);
    if (window != receipt->expectedWindow) receipt->wrongWindow = window;
  }
  if (pid == receipt->processID && event->integerValueField(SystemEvent::kMouseEventNumber) == receipt->eventNumber &&
      userData == receipt->marker) {
    receipt->received = true;
  }
  return event;
}

bool ownsClick(const SystemEvent& event) {
  if (event.sourceUnixProcessID != platform::ProcessInfo::processIdentifier()) return false;
  if (event.sourceUserData == kReplayMarker) return true;
  return event.sourceUserData == 0 && isButtonType(event.type);
}

}  // namespace DodiRerClickReplay
