#include "settings/WelcomePresenter.h"

#include "app/AppSettings.h"
#include "app/WindowCoordinator.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "platform/Accessibility.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/SharedApplication.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "settings/WelcomeCardView.h"
#include "settings/WelcomeWindowController.h"

using WelcomeFlow::CardState;
using WelcomeFlow::SideEffect;

WelcomePresenter::WelcomePresenter(std::weak_ptr<WindowCoordinator> coordinator) : coordinator_(std::move(coordinator)) {}

WelcomePresenter::~WelcomePresenter() { stopWatch(); }

void WelcomePresenter::present() {
  controller_ = std::make_shared<WelcomeWindowController>();
  std::weak_ptr<WelcomePresenter> weak = weak_from_this();
  WelcomeCardView& card = controller_->cardView();
  card.onPrimary = [weak] {
    if (auto self = weak.lock()) self->tap(WelcomeFlow::Tap::primary);
  };
  card.onSecondary = [weak] {
    if (auto self = weak.lock()) self->tap(WelcomeFlow::Tap::secondary);
  };
  card.loginCheckbox->setState(platform::ControlState::on);
  state_ = CardState::welcome;
  awaitingAXResolution_ = false;
  render();
  if (auto coordinator = coordinator_.lock()) coordinator->present(controller_, nullptr, true);
}

void WelcomePresenter::render() {
  if (!controller_) return;
  const auto reading = usageGauge ? usageGauge() : std::nullopt;
  const Gauge shown = reading.value_or(Gauge{0, "-", ""});
  WelcomeCardView& card = controller_->cardView();
  card.render(state_, shown.fraction, shown.centerText, shown.pillText);
  if (platform::Window* window = controller_->window()) window->makeFirstResponder(card.primaryButton);
}

void WelcomePresenter::tap(WelcomeFlow::Tap tap) {
  if (state_ == CardState::done && controller_) {
    // Either button applies the checkbox; closing the window by its close button does not.
    const bool wanted = controller_->cardView().loginCheckbox->state() == platform::ControlState::on;
    const bool registered = platform::LoginItem::status() == platform::LoginItem::Status::enabled;
    if (wanted != registered) AppSettings::shared().setLaunchAtLogin(wanted);
  }
  if (state_ == CardState::welcome && tap == WelcomeFlow::Tap::primary) {
    platform::Defaults::standard().set(kTidyPressedKey, std::int64_t{kTidyAttempts});
    if (tidyPressed) tidyPressed();
  }
  const bool trusted = platform::Accessibility::isProcessTrusted();
  const bool hasReading = usageGauge && usageGauge().has_value();
  const WelcomeFlow::Step step = WelcomeFlow::transition(state_, tap, trusted, hasReading);
  perform(step.effect);
  if (!step.next) return;
  state_ = *step.next;
  render();
}

void WelcomePresenter::perform(SideEffect effect) {
  switch (effect) {
    case SideEffect::none: return;
    case SideEffect::askAccessibility:
      awaitingAXResolution_ = true;
      boxSeenWhileWaiting_ = false;
      DodiRerCapture::askAccessibility();
      watchForAXGrant();
      return;
    case SideEffect::enableUsage:
      if (enableUsage) enableUsage();
      return;
    case SideEffect::openAccessibilitySettings:
      awaitingAXResolution_ = true;
      DodiRerCapture::openSettingsPage(DodiRerCapture::kAccessibilityPage);
      watchForAXGrant();
      return;
    case SideEffect::setupDeclutter:
      if (setupDeclutter) setupDeclutter();
      closeWindow();
      return;
    case SideEffect::close: closeWindow(); return;
  }
}

void WelcomePresenter::closeWindow() {
  if (controller_ && controller_->window()) controller_->window()->close();
}

void WelcomePresenter::watchForAXGrant() {
  stopWatch();
  std::weak_ptr<WelcomePresenter> weak = weak_from_this();
  axGrantWatch_ = platform::Timer::scheduled(kGrantWatchSeconds, true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->checkAXGrant();
  });
}

void WelcomePresenter::stopWatch() {
  if (axGrantWatch_) axGrantWatch_->invalidate();
  axGrantWatch_.reset();
}

void WelcomePresenter::checkAXGrant() {
  platform::Window* window = controller_ ? controller_->window() : nullptr;
  if (!awaitingAXResolution_ || !window || !window->isVisible()) {
    stopWatch();
    return;
  }
  const bool trusted = platform::Accessibility::isProcessTrusted();
  if (state_ == CardState::accessibilityWaiting && !trusted) {
    if (DodiRerCapture::askBoxShowing()) {
      boxSeenWhileWaiting_ = true;
      if (platform::SharedApplication::isActive() && DodiRerCapture::askBoxCovered()) {
        (void)DodiRerCapture::raiseAskBoxIfUp();
      }
    } else if (boxSeenWhileWaiting_) {
      const auto front = platform::Workspace::frontmostApplication();
      const bool settingsInFront =
          front && front->bundleIdentifier == std::string(DodiRerCapture::kSystemSettingsBundleIdentifier);
      if (!settingsInFront) {
        boxSeenWhileWaiting_ = false;
        state_ = CardState::denied;
        render();
        return;
      }
    }
  }
  if (!trusted) return;
  stopWatch();
  applicationBecameActive();
  if (state_ == CardState::granted) {
    if (auto coordinator = coordinator_.lock()) coordinator->present(controller_, nullptr, true);
  }
}

void WelcomePresenter::applicationBecameActive() {
  ++becameActiveNotices_;
  if (!awaitingAXResolution_) return;
  const bool trusted = platform::Accessibility::isProcessTrusted();
  if (state_ == CardState::accessibilityWaiting && !trusted) {
    const platform::Date now = platform::Clock::now();
    if (now - lastBoxRaise_ > kRaiseAgainAfterSeconds && DodiRerCapture::raiseAskBoxIfUp()) {
      lastBoxRaise_ = now;
      return;
    }
  }
  if (state_ == CardState::accessibilityWaiting || (state_ == CardState::denied && trusted)) {
    awaitingAXResolution_ = !trusted;
    state_ = trusted ? CardState::granted : CardState::denied;
    render();
  }
}
