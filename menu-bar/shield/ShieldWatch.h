#pragma once

#include "menu-bar/manager/ManagerHold.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DodiRerCoverController;
class PileBar;
class PileMemory;
struct HideNotice;
namespace DodiRerAppleOverflow {
struct Lookup;
}
namespace platform {
class Timer;
}

// The shield over the system's overflow arrow as the manager drives it: when it is tried, on
// which display, how often it is retried, when an attempt gives up, and the watch that keeps it
// over the arrow, takes it down when the arrow goes and brings it back. Made and owned by the
// manager, which passes in what the shield needs of the hide, the cover and the pile bar; main
// thread only.
class ShieldWatch {
 public:
  // What the shield needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> tornDown;
    std::function<bool()> collapsed;
    // The cover while there is one; `ensureCover` makes it when there is none.
    std::function<DodiRerCoverController*()> cover;
    std::function<DodiRerCoverController&()> ensureCover;
    // The screen of our chevron's window; none without one.
    std::function<std::optional<platform::Screen>()> chevronScreen;
    // Our icons sit on another display's bar; the wait for them to come back.
    std::function<bool()> barAwayOnOtherScreen;
    std::function<void()> waitForBarToReturn;
    // A packed cover is being planned or repainted: the arrow is not read meanwhile.
    std::function<bool()> tightInFlight;
    std::function<void(const HideNotice&)> emitNotice;
    PileBar& pileBar;
    const PileMemory& pileMemory;
    // Whether our chevron sits in the system's overflow.
    std::function<bool()> chevronInPile;
    // The arrow went missing: what the pile held may have left with it.
    std::function<void()> notePileEmptied;
    // Each tick under the hide: re-plans once our icons stand on the bar outside the packed picture.
    std::function<void(DodiRerCoverController&)> replanIfOwnIconsBack;
    // A strong hold on the manager, kept by a read of the arrow until its answer is handled.
    std::function<ManagerHold()> keepManager;
  };

  // The display a bar is on, as the watch compares bars: its screen number and its frame.
  struct BarScreen {
    std::uint32_t number = 0;
    platform::Rect frame;
    friend bool operator==(const BarScreen&, const BarScreen&) = default;
  };

  explicit ShieldWatch(Needs needs);
  ~ShieldWatch();
  ShieldWatch(const ShieldWatch&) = delete;
  ShieldWatch& operator=(const ShieldWatch&) = delete;

  // A fresh attempt: a new generation, attempt 0.
  void freshAttempt();
  // A new generation without an attempt: the retries of the older ones stop.
  void cancelAttempts() { ++generation_; }
  // Starts the watch's ticks unless they run.
  void start();
  // Ends the watch; the next shield starts a new one.
  void stop();
  // A few extra ticks soon, while the watch runs (another application came to the front).
  void checkSoon();
  // One tick: follows the arrow, takes the shield down when the arrow is gone and waits for it
  // to return; stops the watch once no shield is wanted.
  void tick();
  // Whether a refresh that did not show the shield should be tried again for it.
  [[nodiscard]] bool retryCanHelp() const;
  // The desktop was revealed or hidden again: the shield takes the bar's new look and a fresh
  // attempt follows once that look settled.
  void followDesktopReveal(DodiRerCoverController& cover);
  // After a click the desktop may be revealed: a few looks while the reveal animates.
  void lookForDesktopRevealSoon();

  // None for a screen that carries no number.
  [[nodiscard]] static std::optional<BarScreen> barScreen(const platform::Screen& screen);
  // Collapsed: while the cover shows a packed layout. Revealed: while a shield is up or the
  // watch waits for the arrow to come back.
  [[nodiscard]] bool wanted(const DodiRerCoverController& cover) const;
  // False only while the chevron's bar and the shield's bar are known to be different displays.
  [[nodiscard]] bool reads(const DodiRerCoverController& cover) const;
  // The screen the shield goes on: the packed cover's, the bar our icons were away on while
  // revealed, else the first.
  [[nodiscard]] std::optional<platform::Screen> screen(const DodiRerCoverController& cover) const;

  [[nodiscard]] const std::shared_ptr<platform::Timer>& timer() const { return timer_; }
  [[nodiscard]] bool watching() const { return timer_ != nullptr; }
  [[nodiscard]] int generation() const { return generation_; }
  [[nodiscard]] bool awaitingArrow() const { return awaitingArrow_; }
  [[nodiscard]] bool readInFlight() const { return readInFlight_; }
  [[nodiscard]] int absentReads() const { return absentReads_; }
  [[nodiscard]] bool backRefused() const { return backRefused_; }
  // The bar our icons were away on when the shield last went up while revealed.
  [[nodiscard]] const std::optional<platform::Screen>& revealAwayBar() const { return revealAwayBar_; }

  void setAwaitingArrowForTesting(bool awaiting) { awaitingArrow_ = awaiting; }
  void setRevealAwayBarForTesting(const std::optional<platform::Screen>& screen) { revealAwayBar_ = screen; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // One try of a generation; a newer generation ends it.
  void attempt(int generation, int attempt);
  // A new photograph under the shield: a fresh generation of attempts, at most one per 30 s.
  bool askForPhoto(const std::string& line);
  void followChevronIntoPile();
  void keepPileBarWhileRevealed(const DodiRerCoverController& cover);
  void arrowAbsent(DodiRerCoverController& cover, const platform::Rect& shield);
  void arrowFound(DodiRerCoverController& cover, const platform::Screen& screen, const platform::Rect& found);
  // `shieldAtRead`: the shield's frame when the read started.
  void arrowReadLanded(const DodiRerAppleOverflow::Lookup& read, const std::optional<platform::Rect>& shieldAtRead);
  void startArrowRead(DodiRerCoverController& cover);

  Needs needs_;
  std::shared_ptr<platform::Timer> timer_;
  bool readInFlight_ = false;
  int absentReads_ = 0;
  std::optional<platform::Rect> absentFor_;
  platform::Date absentSince_ = platform::kDistantPast;
  bool awaitingArrow_ = false;
  bool backdropInFlight_ = false;
  int generation_ = 0;
  std::optional<platform::Screen> revealAwayBar_;
  bool backRefused_ = false;
  platform::Date photoAskedAt_ = platform::kDistantPast;
  platform::Lifetime lifetime_;
};
