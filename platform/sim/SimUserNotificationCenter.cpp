#include "platform/UserNotificationCenter.h"

#include "platform/MainQueue.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"

#include <algorithm>

namespace platform {
namespace {

using Completion = std::function<void(bool, std::optional<NotificationError>)>;

void settle(const sim::NotificationAnswer& answer, const Completion& completion) {
  sim::ShellWorld& world = sim::ShellWorld::shared();
  if (!answer.error) {
    world.notificationStatus =
        answer.grants ? NotificationAuthorizationStatus::authorized : NotificationAuthorizationStatus::denied;
  }
  sim::Desktop::shared().record(answer.error ? "notification permission error"
                                : answer.grants ? "notification permission granted"
                                                : "notification permission denied");
  const bool granted = !answer.error && answer.grants;
  std::optional<NotificationError> error;
  if (answer.error) error = NotificationError{*answer.error};
  MainQueue::async([completion, granted, error] {
    if (completion) completion(granted, error);
  });
}

bool mayNotify(NotificationAuthorizationStatus status) {
  return status == NotificationAuthorizationStatus::authorized || status == NotificationAuthorizationStatus::provisional;
}

}  // namespace

void UserNotificationCenter::getNotificationSettings(std::function<void(NotificationSettings)> completion) {
  sim::ShellWorld& world = sim::ShellWorld::shared();
  ++world.notificationSettingsReads;
  MainQueue::async([completion = std::move(completion)] {
    if (completion) completion(NotificationSettings{sim::ShellWorld::shared().notificationStatus});
  });
}

void UserNotificationCenter::requestAuthorization(unsigned options, Completion completion) {
  sim::ShellWorld& world = sim::ShellWorld::shared();
  world.notificationRequests.push_back(options);
  sim::Desktop::shared().record("notification permission request");
  // The system asks only while it has no answer recorded; otherwise it repeats that answer.
  if (world.notificationStatus != NotificationAuthorizationStatus::notDetermined) {
    const bool granted = mayNotify(world.notificationStatus);
    MainQueue::async([completion = std::move(completion), granted] {
      if (completion) completion(granted, std::nullopt);
    });
    return;
  }
  if (!world.notificationAnswers.empty()) {
    const sim::NotificationAnswer answer = world.notificationAnswers.front();
    world.notificationAnswers.pop_front();
    settle(answer, completion);
    return;
  }
  world.waitingNotificationRequests.push_back(
      [completion = std::move(completion)](const sim::NotificationAnswer& answer) { settle(answer, completion); });
}

void UserNotificationCenter::add(const NotificationRequest& request,
                                 std::function<void(std::optional<NotificationError>)> completion) {
  sim::ShellWorld& world = sim::ShellWorld::shared();
  std::optional<NotificationError> error;
  if (mayNotify(world.notificationStatus)) {
    world.deliveredNotifications.push_back(request);
    sim::Desktop::shared().record("notification " + request.identifier + (request.title.empty() ? "" : " " + request.title));
  } else {
    error = NotificationError{"Notifications are not allowed for this application"};
  }
  MainQueue::async([completion = std::move(completion), error] {
    if (completion) completion(error);
  });
}

void UserNotificationCenter::setDelegate(UserNotificationCenterDelegate* delegate) {
  sim::ShellWorld::shared().notificationDelegate = delegate;
}

UserNotificationCenterDelegate* UserNotificationCenter::delegate() {
  return sim::ShellWorld::shared().notificationDelegate;
}

void UserNotificationCenter::setNotificationCategories(std::vector<NotificationCategory> categories) {
  sim::ShellWorld::shared().notificationCategories = std::move(categories);
}

void UserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers) {
  sim::ShellWorld& world = sim::ShellWorld::shared();
  world.removedNotificationCalls.push_back(identifiers);
  std::erase_if(world.deliveredNotifications, [&](const NotificationRequest& request) {
    return std::ranges::find(identifiers, request.identifier) != identifiers.end();
  });
}

}  // namespace platform

namespace sim {

void answerNotificationRequests(const NotificationAnswer& answer) {
  auto waiting = std::move(ShellWorld::shared().waitingNotificationRequests);
  ShellWorld::shared().waitingNotificationRequests.clear();
  for (const auto& request : waiting) request(answer);
}

}  // namespace sim
