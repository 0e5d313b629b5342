#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ManagedWindowController;
class WindowCoordinator;

// The first-run walk-through's presenter.
// Placeholder: it shows one titled welcome window through the window coordinator; the cards
// come with the walk-through.
class WelcomePresenter {
 public:
  struct Gauge {
    double fraction = 0;
    std::string centerText;
    std::string pillText;
  };

  explicit WelcomePresenter(std::weak_ptr<WindowCoordinator> coordinator);

  std::function<std::optional<Gauge>()> usageGauge;
  std::function<void()> enableUsage;
  std::function<void()> setupDeclutter;
  std::function<void()> tidyPressed;

  void present();
  void applicationBecameActive();

  ManagedWindowController* window() const { return window_.get(); }
  int becameActiveCountForTesting() const { return becameActive_; }

 private:
  std::weak_ptr<WindowCoordinator> coordinator_;
  std::shared_ptr<ManagedWindowController> window_;
  int becameActive_ = 0;
};
