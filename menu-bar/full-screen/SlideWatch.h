#pragma once

#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>

class DodiRerCoverPanel;
namespace platform {
class Timer;
class WorkItem;
}  // namespace platform

// While the cover is paused for a solid bar, follows its panel's place in the window list 30
// times a second: a Space sliding in moves it from home, and the slide is judged once, as a
// full-screen application or the desktop coming in. Made and owned by the cover, which passes in
// what the watch needs of it; main thread only.
class SlideWatch {
 public:
  struct Needs {
    // The cover is paused for a solid bar.
    std::function<bool()> paused;
    // The panel whose place is followed: the main cover's, else the shield's; none skips a tick.
    std::function<DodiRerCoverPanel*()> watchedPanel;
    // A slide moved the panel to x (global points) from `home`: judges it and answers true, or
    // false while it cannot be judged yet.
    std::function<bool(double x, double home, DodiRerCoverPanel& watched)> judgeSlide;
    // The slide went back and stayed back: still full screen.
    std::function<void()> slidBack;
  };

  explicit SlideWatch(Needs needs);
  ~SlideWatch();
  SlideWatch(const SlideWatch&) = delete;
  SlideWatch& operator=(const SlideWatch&) = delete;

  // Starts anew; a running watch is replaced.
  void start();
  void stop();

  [[nodiscard]] bool slidingIn() const { return slidingIn_; }
  // The panel's place when the watch began.
  [[nodiscard]] const std::optional<double>& homeX() const { return homeX_; }
  [[nodiscard]] const std::shared_ptr<platform::Timer>& timer() const { return timer_; }

  // A seam for tests that start in the middle of a slide.
  void setSlidingInForTesting(bool slidingIn) { slidingIn_ = slidingIn; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void tick();

  Needs needs_;
  std::shared_ptr<platform::Timer> timer_;
  std::optional<double> homeX_;
  bool slidingIn_ = false;
  bool judged_ = false;
  // The pending check that hides the cover again once a slide has gone back.
  std::shared_ptr<platform::WorkItem> backWork_;
  platform::Lifetime lifetime_;
};
