#include "platform/BackgroundQueue.h"
#include "platform/UserNotificationCenter.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/ShellWorld.h"

#include <algorithm>

namespace sim {

void Driver::answerNotification(const platform::NotificationRequest& request, const std::string& actionIdentifier) {
  platform::NotificationResponse response{request, actionIdentifier};
  desktop_.record("notification answer " + request.identifier + " " + actionIdentifier);
  // The service tells its delegate from a queue of its own.
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [response] {
    auto* delegate = ShellWorld::shared().notificationDelegate;
    if (!delegate) return;
    delegate->didReceive(response, [] { ++ShellWorld::shared().completedNotificationAnswers; });
  });
}

bool Driver::answerDeliveredNotification(const std::string& identifier, const std::string& actionIdentifier) {
  const auto& delivered = ShellWorld::shared().deliveredNotifications;
  auto it = std::ranges::find(delivered, identifier, &platform::NotificationRequest::identifier);
  if (it == delivered.end()) return false;
  const platform::NotificationRequest request = *it;
  answerNotification(request, actionIdentifier);
  return true;
}

void Driver::setNotificationAuthorizationStatus(platform::NotificationAuthorizationStatus status) {
  ShellWorld::shared().notificationStatus = status;
}

}  // namespace sim
