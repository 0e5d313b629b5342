/*
 * Turns one alert into a user notification, with wording from UsageAlerts::notification; the
 * bundle check made at construction decides whether post does anything.
 */
#include "usage/UsageAlertNotifier.h"

#include "platform/Bundle.h"
#include "platform/UserNotificationCenter.h"
#include "platform/Uuid.h"

namespace usage {

UsageAlertNotifier UsageAlertNotifier::forRunningProgram() {
  return UsageAlertNotifier(platform::Bundle::main().identifier().has_value());
}

void UsageAlertNotifier::post(const UsageAlerts::Metric& metric, UsageAlerts::Level level, int percent) const {
  if (!hasBundle_) return;
  const UsageAlerts::NotificationText text = UsageAlerts::notification(metric, level, percent);
  platform::NotificationRequest request;
  // The warn or critical part follows the percent, not the level: 94 gives "-warn-", 95 gives
  // "-critical-".
  request.identifier = "usagealert-" + metric.id + (percent < UsageAlerts::kCriticalPercent ? "-warn-" : "-critical-") +
                       platform::Uuid::random().uuidString();
  request.title = text.title;
  request.body = text.body;
  request.sound = true;
  platform::UserNotificationCenter::add(request, nullptr);
}

}  // namespace usage
