#include "app/AppleDockRecents.h"

#include "platform/SystemLog.h"
#include "platform/SystemServices.h"

void AppleDockRecents::keepOut() {
  static const platform::SystemLog log(platform::kLogSubsystem, "launch");
  const auto result = platform::RecentApplications::setDoNotAddToRecents();
  if (!result.available) {
    log.notice("Quorvel: recent-apps opt-out unavailable on this macOS");
    return;
  }
  if (result.status != 0) log.notice("Quorvel: recent-apps opt-out refused (" + std::to_string(result.status) + ")");
}
