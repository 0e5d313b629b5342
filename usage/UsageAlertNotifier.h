#pragma once

#include "usage/UsageAlerts.h"

namespace usage {

// Posts usage limit alerts as user notifications. A program without a bundle identifier
// cannot post, so then nothing is posted.
class UsageAlertNotifier {
 public:
  explicit UsageAlertNotifier(bool hasBundle) : hasBundle_(hasBundle) {}
  // For the running program: whether it has a bundle identifier.
  static UsageAlertNotifier forRunningProgram();

  bool hasBundle() const { return hasBundle_; }
  // One immediate notification with the default sound; each has its own identifier, so
  // alerts never replace one another.
  void post(const UsageAlerts::Metric& metric, UsageAlerts::Level level, int percent) const;

 private:
  bool hasBundle_;
};

}  // namespace usage
