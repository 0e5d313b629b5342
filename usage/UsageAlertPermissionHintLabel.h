#pragma once

#include "platform/NotificationCenter.h"
#include "platform/TextField.h"

#include <functional>
#include <vector>

namespace usage {

// Says, under the alert switch, that notifications are turned off for the program, so the
// usage alerts cannot appear. Shown only while alerts are on and the system says denied.
class UsageAlertPermissionHintLabel : public platform::TextField {
 public:
  static constexpr const char* kText =
      "\u26A0\uFE0E Notifications are turned off for Quorvel in System Settings, so these alerts can't appear. "
      "Turn them on under Notifications \u2192 Quorvel.";

  explicit UsageAlertPermissionHintLabel(std::function<bool()> alertsEnabled);
  ~UsageAlertPermissionHintLabel() override;
  UsageAlertPermissionHintLabel(const UsageAlertPermissionHintLabel&) = delete;
  UsageAlertPermissionHintLabel& operator=(const UsageAlertPermissionHintLabel&) = delete;

  // Asks the system again; an answer overtaken by a permission question leaves it hidden.
  void refresh();

 protected:
  void viewDidMoveToWindow() override;

 private:
  void activeRefresh();

  std::function<bool()> alertsEnabled_;
  std::vector<platform::NotificationCenter::Token> observers_;
};

}  // namespace usage
