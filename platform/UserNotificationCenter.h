#pragma once

#include "platform/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class NotificationAuthorizationStatus { notDetermined, denied, authorized, provisional };

struct NotificationSettings {
  NotificationAuthorizationStatus authorizationStatus = NotificationAuthorizationStatus::notDetermined;
};

// What a permission request asks to be allowed to do.
namespace NotificationAuthorizationOption {
inline constexpr unsigned badge = 1u << 0;
inline constexpr unsigned sound = 1u << 1;
inline constexpr unsigned alert = 1u << 2;
}  // namespace NotificationAuthorizationOption

struct NotificationRequest {
  std::string identifier = {};
  std::string title = {};
  std::string subtitle = {};
  std::string body = {};
  bool sound = false;
  ValueDictionary userInfo = {};
  std::string categoryIdentifier = {};
};

// A button on a delivered notification.
struct NotificationAction {
  std::string identifier;
  std::string title;
  bool destructive = false;
  bool foreground = false;  // brings the program to the front
};

// A kind of notification and the buttons it carries, in order.
struct NotificationCategory {
  std::string identifier;
  std::vector<NotificationAction> actions;
};

// The action identifiers of a plain tap on a notification and of its dismissal.
inline constexpr const char* kNotificationDefaultActionIdentifier = "notification.action.default";
inline constexpr const char* kNotificationDismissActionIdentifier = "notification.action.dismiss";

// The user's answer to a delivered notification.
struct NotificationResponse {
  NotificationRequest request;
  std::string actionIdentifier;
};

// How a notification shows while the program is frontmost.
namespace NotificationPresentationOption {
inline constexpr unsigned badge = 1u << 0;
inline constexpr unsigned sound = 1u << 1;
inline constexpr unsigned list = 1u << 2;
inline constexpr unsigned banner = 1u << 3;
}  // namespace NotificationPresentationOption

// Receives the presentation question and the user's answers. The service calls both on its
// own queue, never the main one.
class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  virtual void willPresent(const NotificationRequest& request, std::function<void(unsigned options)> completion) = 0;
  virtual void didReceive(const NotificationResponse& response, std::function<void()> completion) = 0;
};

struct NotificationError {
  std::string description;
};

// The user-notification service. Completions never run inside the call; they arrive on the
// service's own queue, so callers hop to the main queue for anything that touches the UI.
namespace UserNotificationCenter {
void getNotificationSettings(std::function<void(NotificationSettings)> completion);
// Asks the user once; answers whether the program may notify, and any error.
void requestAuthorization(unsigned options, std::function<void(bool granted, std::optional<NotificationError>)> completion);
// Delivers a notification; the completion carries the error when it was refused.
void add(const NotificationRequest& request, std::function<void(std::optional<NotificationError>)> completion);
// The one delegate; none detaches. The delegate must outlive its registration.
void setDelegate(UserNotificationCenterDelegate* delegate);
UserNotificationCenterDelegate* delegate();
// Replaces the program's registered categories.
void setNotificationCategories(std::vector<NotificationCategory> categories);
// Removes delivered notifications; requests not yet delivered are kept.
void removeDeliveredNotifications(const std::vector<std::string>& identifiers);
}  // namespace UserNotificationCenter

}  // namespace platform
