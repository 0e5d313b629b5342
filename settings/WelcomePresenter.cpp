#include "settings/WelcomePresenter.h"

#include "app/ManagedWindowController.h"
#include "app/WindowCoordinator.h"
#include "settings/WelcomeWindowController.h"

WelcomePresenter::WelcomePresenter(std::weak_ptr<WindowCoordinator> coordinator) : coordinator_(std::move(coordinator)) {}

void WelcomePresenter::present() {
  auto coordinator = coordinator_.lock();
  if (!coordinator) return;
  window_ = std::make_shared<WelcomeWindowController>();
  coordinator->present(window_);
}

void WelcomePresenter::applicationBecameActive() { ++becameActive_; }
