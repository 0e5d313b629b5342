/*
 * Keeps the shrink and the hold as two separate states, so the room outlives the shrink. make()
 * sets the hold before it shrinks, give() ends the shrink but leaves the hold, and a later timer
 * drops the hold and calls settled(). Both timers reach the room through a weak reference and
 * compare the generation they were started with, so a timer from an earlier round changes nothing.
 */
#include "menu-bar/pile/PileRoom.h"

#include "app/DodiRerDiag.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <utility>

namespace {

constexpr double kRoomGiveBackAfter = 15;
// The held period outlasts the give-back so the bar can settle before anything re-reads it.
constexpr double kRoomHeldAfterGiveBack = 0.6;

// A callback that runs `body` on the room while it lives.
template <class Body>
auto weakly(PileRoom& room, Body body) {
  return [weak = platform::WeakRef<PileRoom>(&room), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

PileRoom::PileRoom(Needs needs) : needs_(std::move(needs)) {}

PileRoom::~PileRoom() = default;

bool PileRoom::make(bool uncovered) {
  const auto shrink = needs_.shrinkOwnIcons();
  // held() also covers the 0.6 s after a give-back, so a new shrink cannot start while the bar
  // settles.
  if (!needs_.mac27() || held() || !shrink) return false;
  if (uncovered && needs_.collapsed()) return false;
  if (!uncovered && (!needs_.collapsed() || !needs_.packedCoverShown())) return false;
  heldSince_ = platform::Clock::now();
  if (!shrink(true)) {
    heldSince_.reset();
    DodiRerDiag::line("ROOM none to make - none of our icons could shrink");
    return false;
  }
  shrunk_ = true;
  // A shrink numbered 1 and given back after 5 s leaves the number at 2, so its 15 s timer does
  // nothing.
  const int generation = ++generation_;
  DodiRerDiag::line("ROOM our icons shrunk so a hidden item in Apple's pile can come onto the bar");
  platform::MainQueue::asyncAfter(kRoomGiveBackAfter, weakly(*this, [generation](PileRoom& self) {
                                    if (self.shrunk_ && self.generation_ == generation) {
                                      self.give("15 s after shrinking");
                                    }
                                  }));
  return true;
}

void PileRoom::give(const std::string& why) {
  if (!shrunk_) return;
  shrunk_ = false;
  const int generation = ++generation_;
  if (const auto shrink = needs_.shrinkOwnIcons()) (void)shrink(false);
  DodiRerDiag::line("ROOM our icons given back (" + why + ")");
  platform::MainQueue::asyncAfter(kRoomHeldAfterGiveBack, weakly(*this, [generation](PileRoom& self) {
                                    if (self.generation_ != generation || self.shrunk_) return;
                                    self.heldSince_.reset();
                                    // After a teardown the hold is dropped but settled() is not
                                    // called.
                                    if (self.needs_.tornDown()) return;
                                    self.needs_.settled();
                                  }));
}
