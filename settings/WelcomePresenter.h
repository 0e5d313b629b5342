#pragma once

#include "platform/Time.h"
#include "settings/WelcomeFlow.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class WelcomeWindowController;
class WindowCoordinator;

namespace platform {
class Timer;
}

// Runs the first-run walk-through: the card table, its side effects and the watch that waits
// for the Accessibility answer. One presenter per presentation; main thread only.
class WelcomePresenter : public std::enable_shared_from_this<WelcomePresenter> {
 public:
  static constexpr const char* kTidyPressedKey = "Welcome.tidyPressed";
  static constexpr int kTidyAttempts = 3;
  static constexpr double kGrantWatchSeconds = 1.0;
  static constexpr double kRaiseAgainAfterSeconds = 1.0;

  struct Gauge {
    double fraction = 0;
    std::string centerText;
    std::string pillText;
    friend bool operator==(const Gauge&, const Gauge&) = default;
  };

  explicit WelcomePresenter(std::weak_ptr<WindowCoordinator> coordinator);
  ~WelcomePresenter();

  std::function<std::optional<Gauge>()> usageGauge = [] { return std::optional<Gauge>{}; };
  std::function<void()> enableUsage = [] {};
  std::function<void()> setupDeclutter = [] {};
  std::function<void()> tidyPressed = [] {};

  void present();
  void applicationBecameActive();

  WelcomeWindowController* controller() const { return controller_.get(); }
  WelcomeFlow::CardState state() const { return state_; }
  bool awaitingAXResolution() const { return awaitingAXResolution_; }
  bool isWatchingForGrant() const { return axGrantWatch_ != nullptr; }
  int becameActiveCountForTesting() const { return becameActiveNotices_; }

 private:
  void tap(WelcomeFlow::Tap tap);
  void perform(WelcomeFlow::SideEffect effect);
  void render();
  void watchForAXGrant();
  void stopWatch();
  void checkAXGrant();
  void closeWindow();

  std::weak_ptr<WindowCoordinator> coordinator_;
  std::shared_ptr<WelcomeWindowController> controller_;
  WelcomeFlow::CardState state_ = WelcomeFlow::CardState::welcome;
  bool awaitingAXResolution_ = false;
  platform::Date lastBoxRaise_ = platform::kDistantPast;
  bool boxSeenWhileWaiting_ = false;
  std::shared_ptr<platform::Timer> axGrantWatch_;
  int becameActiveNotices_ = 0;
};
