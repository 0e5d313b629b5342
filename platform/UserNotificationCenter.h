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
}  // namespace UserNotificationCenter

}  // namespace platform
