#pragma once

#include "launch/OwnStatusItem.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <vector>

class FolderPromptPopover;
struct DodiRerOverflowStatus;
namespace platform {
class Timer;
}  // namespace platform

// Watches for our own icons pushed off a full bar (the poll after launch, and one check once
// the items settle after a placement or a screen change) and offers, once ever, to fold the
// launchers into the hub. Made and owned by the application delegate, which passes in what the
// watch needs of it; main thread only.
class OverflowWatch {
 public:
  struct Needs {
    // Our buttons standing on a bar, in a fixed order.
    std::function<std::vector<OwnButtonFrame>()> ownedButtonFrames;
    // The hub exists, so launchers folded into it stay reachable.
    std::function<bool()> hubExists;
    // The prompt the offer hangs in, made on first need.
    std::function<FolderPromptPopover&()> prompt;
    // A look for stacked own icons `after` seconds from now, reading the chevron afresh or not.
    std::function<void(platform::TimeInterval after, bool readChevron)> scheduleRehomeCheck;
  };

  explicit OverflowWatch(Needs needs);
  ~OverflowWatch();
  OverflowWatch(const OverflowWatch&) = delete;
  OverflowWatch& operator=(const OverflowWatch&) = delete;

  // Checks every 3 s, 40 times, unless the offer was dismissed.
  void startPolling();
  // Ends the poll.
  void stopPolling();
  // One check 0.35 s from now, replacing a pending one, then a look for stacked icons.
  void scheduleCheck();
  void check();
  void suggestCollapseIfWarranted(const DodiRerOverflowStatus& status, const std::vector<OwnButtonFrame>& pairs,
                                  double notchRightEdge);

  // The running poll, none once it ended.
  [[nodiscard]] const std::shared_ptr<platform::Timer>& pollTimer() const { return pollTimer_; }
  [[nodiscard]] int pollTicks() const { return pollTicks_; }
  // The pending debounced check.
  [[nodiscard]] const std::shared_ptr<platform::Timer>& checkTimer() const { return checkTimer_; }
  // The collapse offer was made in this run.
  [[nodiscard]] bool didSuggest() const { return didSuggest_; }
  // How many overflow tests ran (past the dismissed key).
  [[nodiscard]] int checksForTesting() const { return checks_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  bool didSuggest_ = false;
  std::shared_ptr<platform::Timer> checkTimer_;
  int checks_ = 0;
  std::shared_ptr<platform::Timer> pollTimer_;
  int pollTicks_ = 0;
  platform::Lifetime lifetime_;
};
