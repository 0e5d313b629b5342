#pragma once

#include "menu-bar/cover/DisplayID.h"
#include "platform/NotificationCenter.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class DodiRerCoverPanel;
namespace platform {
class Timer;
}

// Keeps the cover's panels below windows that fill a display at the bar's level: once a second,
// 20 times a second for 3 s after an application came to the front, and 5 times a second while
// a panel is below one. Made and owned by the cover, which passes in what the watch needs of it;
// main thread only.
class ScreenFillerWatch {
 public:
  struct Needs {
    // Every cover panel that exists.
    std::function<std::vector<DodiRerCoverPanel*>()> panels;
    // The displays a screen-filling window covers now.
    std::function<std::set<cover::DisplayID>()> coveredDisplays;
  };

  explicit ScreenFillerWatch(Needs needs);
  ~ScreenFillerWatch();
  ScreenFillerWatch(const ScreenFillerWatch&) = delete;
  ScreenFillerWatch& operator=(const ScreenFillerWatch&) = delete;

  // Starts the once-a-second watch and the one on applications coming to the front; once.
  void start();
  // Puts each panel below or back over the bar as its display is covered or not.
  void check();

  [[nodiscard]] const std::shared_ptr<platform::Timer>& timer() const { return timer_; }
  [[nodiscard]] const std::shared_ptr<platform::Timer>& settleTimer() const { return settleTimer_; }
  [[nodiscard]] const std::shared_ptr<platform::Timer>& fastTimer() const { return fastTimer_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void startSettleWatch();

  Needs needs_;
  std::shared_ptr<platform::Timer> timer_;
  std::optional<platform::NotificationCenter::Token> activation_;
  std::shared_ptr<platform::Timer> settleTimer_, fastTimer_;
  platform::Date settleEnd_ = platform::kDistantPast;
  platform::Lifetime lifetime_;
};
