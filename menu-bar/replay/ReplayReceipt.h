#pragma once

#include "platform/Geometry.h"
#include "platform/SystemEvents.h"

#include <cstdint>
#include <optional>
#include <set>

// Replay receipts and the two event taps that fill them while a click replay runs.
namespace DodiRerClickReplay {

// The program's own mark on the button events it prepares for a replay (source user data).
inline constexpr std::int64_t kReplayMarker = 0x51564C5243504C59;

// Pointer motion bookkeeping of one replay.
struct Motion {
  platform::Point last;        // location of the last event the receipt tap saw, of any origin
  platform::Point introduced;  // sum of the jumps the program's own replayed events made
};

// What came back of one replay. Made before either tap exists, shared by reference with
// both tap callbacks as their user pointer, and touched only by the replaying thread.
class ReplayReceipt {
 public:
  std::int64_t marker = 0;
  bool received = false;
  std::optional<std::uint64_t> nativeButtonsSubmitted;
  std::optional<std::uint64_t> nativeReturnSubmitted;
  Motion motion;
  std::int64_t eventNumber = 0;
  std::optional<std::int64_t> nativeButtonNumber;
  bool mismatchedButtonNumber = false;
  bool trackingInterrupted = false;
  bool clickFilterInterrupted = false;
  std::optional<std::int64_t> unexpectedClickCount;
  platform::Point target;
  bool rightClick = false;
  std::optional<std::int64_t> wrongWindow;
  std::int64_t expectedWindow = 0;
  std::int64_t processID = 0;
  int visibleSamples = 0;
  std::set<std::uint32_t> receivedStages;

  ReplayReceipt(platform::Point target, bool rightClick, std::int64_t expectedWindow, std::int64_t processID,
                std::int64_t marker)
      : marker(marker), target(target), rightClick(rightClick), expectedWindow(expectedWindow), processID(processID) {}

  // A button event of type 1-4 the replay submitted straight to the HID system.
  bool isOwnNativeButton(const platform::SystemEvent& event) const;
  // The replay's fallback button-up, posted with the replay marker.
  bool isOwnMarked(const platform::SystemEvent& event) const;
};

// A fresh receipt marker: non-zero and below the replay marker, so it is never either.
std::int64_t makeReceiptMarker();
// The same from 64 random bits.
std::int64_t receiptMarkerFromBits(std::uint64_t bits);

// The single-click filter: forces the click state of the program's own native button pair
// to 1, so that a replayed click never counts into a double click.
platform::SystemEvent* filterCallback(platform::EventTapProxy proxy, std::uint32_t type, platform::SystemEvent* event,
                                      void* userInfo);
// The receipt tap: records, without changing anything, which stages of the replay reached
// the session and whether the pointer came back.
platform::SystemEvent* receiptCallback(platform::EventTapProxy proxy, std::uint32_t type, platform::SystemEvent* event,
                                       void* userInfo);

// Whether an event is one of the program's own replayed clicks.
bool ownsClick(const platform::SystemEvent& event);

}  // namespace DodiRerClickReplay
