#include "app/WindowCoordinator.h"

#include "app/AppleDockRecents.h"
#include "app/ManagedWindowController.h"
#include "app/WindowSpaceRepair.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLog.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

constexpr platform::TimeInterval kHandOverDelay = 0.15;
constexpr platform::TimeInterval kHandOverLimit = 1.0;
constexpr int kLastOSWithStuckMenuBar = 25;
constexpr const char* kDockBundleIdentifier = "com.apple.dock";

const platform::SystemLog& windowsLog() {
  static const platform::SystemLog log(platform::kLogSubsystem, "windows");
  return log;
}

bool isRegular() { return platform::SharedApplication::activationPolicy() == platform::ActivationPolicy::regular; }

}  // namespace

WindowCoordinator::WindowCoordinator(std::function<void()> raiseAskBoxCoveredSoon)
    : raiseAskBoxCoveredSoon_(std::move(raiseAskBoxCoveredSoon)) {}

WindowCoordinator::~WindowCoordinator() {
  if (dodiRerResignObserver_) platform::NotificationCenter::shared().removeObserver(*dodiRerResignObserver_);
  for (const auto& controller : windows_) controller->setOnClose(nullptr);
}

void WindowCoordinator::present(const std::shared_ptr<ManagedWindowController>& controller) {
  if (!controller) return;
  windows_.insert(controller);
  controller->setOnClose([weakSelf = weak_from_this(), weakController = std::weak_ptr(controller)] {
    const auto self = weakSelf.lock();
    const auto closing = weakController.lock();
    if (self && closing) self->closed(*closing);
  });

  if (!isRegular()) {
    AppleDockRecents::keepOut();
    platform::SharedApplication::setActivationPolicy(platform::ActivationPolicy::regular);
  }

  platform::SharedApplication::activateIgnoringOtherApps();
  controller->showWindow();
  if (platform::Window* window = controller->window()) window->makeKeyAndOrderFront();
  controller->focusInitialField();
  handOverDodiRerIfStuck(controller);
  if (raiseAskBoxCoveredSoon_) raiseAskBoxCoveredSoon_();

  if (platform::Window* window = controller->window()) WindowSpaceRepair::checkLater(*window);
}

void WindowCoordinator::present(const std::shared_ptr<ManagedWindowController>& controller, ManagedWindowController*,
                                bool) {
  // Every caller replaces no window and takes the keyboard, which is what `present` does.
  present(controller);
}

void WindowCoordinator::bringForward(const std::shared_ptr<ManagedWindowController>& controller) {
  if (!controller) return;
  if (platform::Window* window = controller->window()) window->makeKeyAndOrderFront();
  platform::SharedApplication::activateIgnoringOtherApps();
  handOverDodiRerIfStuck(controller);
  if (raiseAskBoxCoveredSoon_) raiseAskBoxCoveredSoon_();
  if (platform::Window* window = controller->window()) WindowSpaceRepair::checkLater(*window);
}

bool WindowCoordinator::isManaging(const ManagedWindowController& controller) const {
  return std::ranges::any_of(windows_, [&](const auto& entry) { return entry.get() == &controller; });
}

void WindowCoordinator::closed(ManagedWindowController& controller) {
  const auto found = std::ranges::find_if(windows_, [&](const auto& entry) { return entry.get() == &controller; });
  if (found == windows_.end()) return;
  // The window is still closing: let the controller go on a later turn, not under its feet.
  platform::MainQueue::async([keep = *found] {});
  windows_.erase(found);
  if (windows_.empty() && isRegular()) {
    platform::SharedApplication::setActivationPolicy(platform::ActivationPolicy::accessory);
  }
}

void WindowCoordinator::handOverDodiRerIfStuck(const std::shared_ptr<ManagedWindowController>& controller) {
  if (platform::ProcessInfo::operatingSystemVersion().majorVersion > kLastOSWithStuckMenuBar) return;
  platform::MainQueue::asyncAfter(kHandOverDelay, [weakSelf = weak_from_this(), weakController = std::weak_ptr(controller)] {
    const auto self = weakSelf.lock();
    const auto controller = weakController.lock();
    if (!self || !controller) return;
    if (self->dodiRerResignObserver_) return;
    if (!isRegular()) return;
    platform::Window* window = controller->window();
    if (!window || !window->isVisible()) return;

    const pid_t own = platform::ProcessInfo::processIdentifier();
    const auto owner = platform::Workspace::menuBarOwningApplication();
    const auto front = platform::Workspace::frontmostApplication();
    const bool ownerIsOther = owner && owner->processIdentifier != own;
    const bool frontIsMe = front && front->processIdentifier == own;

    // Delivered on the main queue: the step back runs as the notice arrives.
    auto stepBack = [weakSelf, weakController] {
      const auto self = weakSelf.lock();
      const auto controller = weakController.lock();
      if (self && controller) self->stepBackInAfterDodiRerHandOver(controller.get());
    };
    auto& center = platform::NotificationCenter::shared();
    if (platform::SharedApplication::isActive()) {
      if (!ownerIsOther) return;
      self->dodiRerResignObserver_ = center.addObserver(platform::SharedApplication::kDidResignActiveNotification,
                                                        [stepBack](const platform::Notification&) { stepBack(); });
    } else {
      if (!frontIsMe) return;
      self->dodiRerResignObserver_ = center.addObserver(
          platform::Workspace::kDidActivateApplicationNotification, [stepBack, own](const platform::Notification& note) {
            // An activation notice without an application counts as another one.
            const auto pid = note.userInfo.find("pid");
            const auto value = pid == note.userInfo.end() ? std::nullopt : pid->second.integerValue();
            if (value && *value == own) return;
            stepBack();
          });
    }

    windowsLog().notice(fmt::format("Quorvel: menu bar hand-over through the Dock (active={} ownerIsOther={} frontIsMe={})",
                                    platform::SharedApplication::isActive() ? 1 : 0, ownerIsOther ? 1 : 0,
                                    frontIsMe ? 1 : 0));
    const auto docks = platform::Workspace::runningApplications(kDockBundleIdentifier);
    if (!docks.empty()) platform::Workspace::activate(docks.front().processIdentifier);
    else platform::SharedApplication::deactivate();

    platform::MainQueue::asyncAfter(kHandOverLimit, [weakSelf, weakController] {
      const auto self = weakSelf.lock();
      const auto controller = weakController.lock();
      if (self && controller && self->dodiRerResignObserver_) self->stepBackInAfterDodiRerHandOver(controller.get());
    });
  });
}

void WindowCoordinator::stepBackInAfterDodiRerHandOver(ManagedWindowController* controller) {
  if (dodiRerResignObserver_) {
    platform::NotificationCenter::shared().removeObserver(*dodiRerResignObserver_);
    dodiRerResignObserver_.reset();
  }
  platform::SharedApplication::activateIgnoringOtherApps();
  if (controller && controller->window()) controller->window()->makeKeyAndOrderFront();
}
