/*
 * Feeds hand-made events to the two callbacks of a click replay and reads the outcome off the
 * event or off the receipt. The filter callback can rewrite an event's click count, while the
 * receipt callback records on the receipt what arrived. Tests start from a receipt in the state it
 * has once the native buttons have been submitted, then vary process, user data, timestamp, type
 * or place to see which events count as the replay's own. No event is posted to the system, so the
 * order and the stamps are exactly what the test writes. The last tests cover the ownership check
 * and the bounds of marker values.
 */
#include "menu-bar/replay/ReplayReceipt.h"

#include "platform/ProcessInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using DodiRerClickReplay::ReplayReceipt;
using platform::Point;
using platform::SystemEvent;

const std::int64_t kPid = platform::ProcessInfo::processIdentifier();
constexpr std::int64_t kMarker = 77;
constexpr std::uint64_t kSubmitted = 5'000'000;

// The defaults describe a native event of this process: own pid, no user data, stamped exactly at
// the submission. A case then changes just the property it is about.
SystemEvent event(std::uint32_t type, Point at, std::int64_t pid = kPid, std::int64_t userData = 0,
                  std::uint64_t stamp = kSubmitted) {
  SystemEvent e;
  e.type = type;
  e.location = at;
  e.sourceUnixProcessID = pid;
  e.sourceUserData = userData;
  e.timestamp = stamp;
  return e;
}

// The target is 100, 12 in window 9, and the pointer was last at 700, 500. That distance makes the
// jump to the target visible in the motion fields.
ReplayReceipt armed(bool rightClick = false) {
  ReplayReceipt receipt(Point{100, 12}, rightClick, 9, kPid, kMarker);
  receipt.nativeButtonsSubmitted = kSubmitted;
  receipt.eventNumber = 40;
  receipt.motion.last = Point{700, 500};
  return receipt;
}

SystemEvent* filter(ReplayReceipt& receipt, SystemEvent& e) {
  return DodiRerClickReplay::filterCallback(nullptr, e.type, &e, &receipt);
}
// Takes the event by value, so a test can send the same one again after editing it. Results are
// read from the receipt.
void see(ReplayReceipt& receipt, SystemEvent e) { DodiRerClickReplay::receiptCallback(nullptr, e.type, &e, &receipt); }

TEST(ReplayReceiptFilter, ForcesOnlyTheReplaysOwnNativePairToOneClick) {
  struct Case {
    const char* name;
    SystemEvent event;
    bool rightClick;
    std::int64_t expected;
  };
  // Refused cases differ from an accepted one in a single property. The limits are tight: x 100.5
  // against 100 is already off the target, and a stamp one below the submission is too old while
  // an equal one passes.
  const Case cases[] = {
      {"own native down at the target", event(1, {100, 12}), false, 1},
      {"own native up at the target", event(2, {100, 12}), false, 1},
      {"half a point off the target", event(1, {100.5, 12}), false, 2},
      {"stamped before the submission", event(1, {100, 12}, kPid, 0, kSubmitted - 1), false, 2},
      {"another process", event(1, {100, 12}, 4242), false, 2},
      {"marked with user data", event(1, {100, 12}, kPid, 5), false, 2},
      {"the other button's pair", event(3, {100, 12}), false, 2},
      {"right pair of a right replay", event(3, {100, 12}), true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayReceipt receipt = armed(c.rightClick);
    SystemEvent e = c.event;
    // Starting from 2 separates the outcomes: 1 means the filter rewrote the count, 2 means it
    // left the event alone.
    e.clickState = 2;
    EXPECT_EQ(filter(receipt, e), &e);
    EXPECT_EQ(e.clickState, c.expected);
  }
}

TEST(ReplayReceiptFilter, LeavesEventsAloneBeforeSubmissionAndNotesBeingSwitchedOff) {
  ReplayReceipt receipt = armed();
  // Without a submission time nothing can be the replay's own, even an event that matches in
  // place, process and type.
  receipt.nativeButtonsSubmitted.reset();
  SystemEvent e = event(1, {100, 12});
  e.clickState = 2;
  filter(receipt, e);
  EXPECT_EQ(e.clickState, 2);

  SystemEvent none;
  DodiRerClickReplay::filterCallback(nullptr, platform::kEventTapDisabledByTimeout, &none, &receipt);
  EXPECT_TRUE(receipt.clickFilterInterrupted);
  SystemEvent untouched = event(1, {100, 12});
  // A null receipt must not be dereferenced; the event passes through as it came.
  EXPECT_EQ(DodiRerClickReplay::filterCallback(nullptr, 1, &untouched, nullptr), &untouched);
}

TEST(ReplayReceiptTap, RecordsTheNativePairAndItsMotion) {
  ReplayReceipt receipt = armed();
  SystemEvent down = event(1, {100, 12});
  down.mouseEventNumber = 40;
  down.clickState = 1;
  down.windowUnderPointer = 9;
  see(receipt, down);
  SystemEvent up = down;
  up.type = 2;
  see(receipt, up);
  EXPECT_EQ(receipt.receivedStages, (std::set<std::uint32_t>{1, 2}));
  EXPECT_EQ(receipt.nativeButtonNumber, 40);
  EXPECT_FALSE(receipt.mismatchedButtonNumber);
  EXPECT_EQ(receipt.unexpectedClickCount, std::nullopt);
  EXPECT_EQ(receipt.wrongWindow, std::nullopt);
  // The down moves the pointer from 700, 500 to 100, 12, which gives 100 - 700 = -600 and 12 - 500
  // = -488. The up lands on the same spot and adds nothing.
  EXPECT_EQ(receipt.motion.introduced, (Point{-600, -488}));
  EXPECT_EQ(receipt.motion.last, (Point{100, 12}));
}

TEST(ReplayReceiptTap, AnotherProcessesClickOnlyMovesLast) {
  ReplayReceipt receipt = armed();
  SystemEvent click = event(1, {300, 400}, 0);
  // A count of 3 and window 55 would both be noted as wrong on an event of the replay, so the
  // empty fields below show that this one was not judged at all.
  click.clickState = 3;
  click.windowUnderPointer = 55;
  see(receipt, click);
  EXPECT_EQ(receipt.motion.last, (Point{300, 400}));
  EXPECT_EQ(receipt.motion.introduced, (Point{0, 0}));
  EXPECT_TRUE(receipt.receivedStages.empty());
  EXPECT_EQ(receipt.unexpectedClickCount, std::nullopt);
  EXPECT_EQ(receipt.wrongWindow, std::nullopt);
  EXPECT_FALSE(receipt.received);
}

TEST(ReplayReceiptTap, ButtonNumbersThatDoNotPairUp) {
  ReplayReceipt lonely = armed();
  // This up has no native down before it to pair with, which is a mismatch in itself.
  see(lonely, event(2, {100, 12}));
  EXPECT_TRUE(lonely.mismatchedButtonNumber);

  ReplayReceipt differing = armed();
  SystemEvent down = event(1, {100, 12});
  down.mouseEventNumber = 40;
  see(differing, down);
  SystemEvent up = event(2, {100, 12});
  // The number of the down, 40, is kept until the up arrives, and 41 does not match it.
  up.mouseEventNumber = 41;
  see(differing, up);
  EXPECT_TRUE(differing.mismatchedButtonNumber);
}

TEST(ReplayReceiptTap, NativeReturnCountsOnlyWhileAwaitedAndNotOlder) {
  ReplayReceipt receipt = armed();
  // No return has been submitted yet, so a fitting native move is not taken as the
  // acknowledgement.
  see(receipt, event(5, {700, 500}));
  EXPECT_FALSE(receipt.received);

  receipt.nativeReturnSubmitted = kSubmitted + 10;
  see(receipt, event(5, {700, 500}, kPid, 0, kSubmitted + 9));
  EXPECT_FALSE(receipt.received);
  see(receipt, event(5, {700, 500}, kPid, 0, kSubmitted + 10));
  EXPECT_TRUE(receipt.received);
  // The awaited stamp is cleared together with the acknowledgement, so the receipt no longer waits
  // for a return.
  EXPECT_EQ(receipt.nativeReturnSubmitted, std::nullopt);

  ReplayReceipt later = armed();
  see(later, event(5, {650, 480}));
  EXPECT_FALSE(later.received);
  EXPECT_EQ(later.motion.last, (Point{650, 480}));
}

TEST(ReplayReceiptTap, RestoreEventWithTheReceiptMarkerAcknowledges) {
  ReplayReceipt receipt = armed();
  SystemEvent restore = event(5, {700, 500}, kPid, kMarker);
  // The marker alone is not enough: the event number must also equal the receipt's 40.
  restore.mouseEventNumber = 41;
  see(receipt, restore);
  EXPECT_FALSE(receipt.received);
  restore.mouseEventNumber = 40;
  see(receipt, restore);
  EXPECT_TRUE(receipt.received);
}

TEST(ReplayReceiptTap, MarkedButtonUpCountsAsAStageAndSwitchOffIsNoted) {
  ReplayReceipt receipt = armed();
  // The stamp 0 lies long before the submission and the place is 0.4 points off, yet the event
  // counts, because the replay marker identifies it.
  SystemEvent up = event(2, {100.4, 12}, kPid, DodiRerClickReplay::kReplayMarker, 0);
  up.mouseEventNumber = 40;
  up.windowUnderPointer = 12;
  see(receipt, up);
  EXPECT_TRUE(receipt.receivedStages.contains(2));
  EXPECT_EQ(receipt.wrongWindow, 12);
  EXPECT_FALSE(receipt.mismatchedButtonNumber);  // only native ups are paired

  SystemEvent none;
  DodiRerClickReplay::receiptCallback(nullptr, platform::kEventTapDisabledByUserInput, &none, &receipt);
  EXPECT_TRUE(receipt.trackingInterrupted);
}

TEST(ReplayReceipt, OwnsClick) {
  struct Case {
    const char* name;
    SystemEvent event;
    bool expected;
  };
  // Button events of this process are owned when they carry no user data, and the replay marker
  // makes even a move owned. A receipt marker is other user data, so a button down that carries it
  // is refused.
  const Case cases[] = {
      {"native button down", event(1, {}), true},
      {"native right up", event(4, {}), true},
      {"any event with the replay marker", event(5, {}, kPid, DodiRerClickReplay::kReplayMarker), true},
      {"pointer move without user data", event(5, {}), false},
      {"a receipt marker", event(1, {}, kPid, kMarker), false},
      {"another process", event(1, {}, 4242), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DodiRerClickReplay::ownsClick(c.event), c.expected);
  }
}

TEST(ReplayReceipt, ReceiptMarkersStayBetweenZeroAndTheReplayMarker) {
  // The inputs sit at both ends and around the replay marker, where a reduction would slip. Zero
  // must not come out because native events carry it, nor the replay marker because it already has
  // a meaning of its own.
  for (const std::uint64_t bits : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t(DodiRerClickReplay::kReplayMarker - 2),
                                   std::uint64_t(DodiRerClickReplay::kReplayMarker - 1),
                                   std::uint64_t(DodiRerClickReplay::kReplayMarker),
                                   std::numeric_limits<std::uint64_t>::max()}) {
    const std::int64_t marker = DodiRerClickReplay::receiptMarkerFromBits(bits);
    EXPECT_GT(marker, 0);
    EXPECT_LT(marker, DodiRerClickReplay::kReplayMarker);
  }
  const std::int64_t drawn = DodiRerClickReplay::makeReceiptMarker();
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, DodiRerClickReplay::kReplayMarker);
}

}  // namespace
