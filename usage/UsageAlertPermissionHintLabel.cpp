/*
 * A warning label that decides its own visibility. Construction, entering a window, the program
 * becoming active and an answered permission question all lead to refresh, which asks for the
 * notification settings and applies the answer later on the main queue. The ledger's stamp ties
 * each answer to the moment it was asked for.
 */
#include "usage/UsageAlertPermissionHintLabel.h"

#include "app/NotificationPermissionAsk.h"
#include "platform/Bundle.h"
#include "platform/MainQueue.h"
#include "platform/SharedApplication.h"
#include "platform/UserNotificationCenter.h"
#include "platform/WeakRef.h"
#include "app/SeverityColors.h"

namespace usage {

UsageAlertPermissionHintLabel::UsageAlertPermissionHintLabel(std::function<bool()> alertsEnabled)
    : alertsEnabled_(std::move(alertsEnabled)) {
  setBordered(false);
  setDrawsBackground(false);
  setEditable(false);
  setSelectable(false);
  setFont(platform::Font{11, platform::FontWeight::regular});
  setTextColor(SeverityColors::orange());
  setLineBreakMode(platform::LineBreakMode::wordWrapping);
  setMaximumNumberOfLines(0);
  setStringValue(kText);
  // Stays hidden until an answer says denied, so the warning doesn't flash up first.
  setHidden(true);
  refresh();
  auto& center = platform::NotificationCenter::shared();
  // Observers hold the label weakly, so a late notification finds null instead of a destroyed
  // label.
  platform::WeakRef<UsageAlertPermissionHintLabel> weak(this);
  const auto onNote = [weak](const platform::Notification&) {
    if (auto* self = weak.get()) self->activeRefresh();
  };
  observers_.push_back(center.addObserver(platform::SharedApplication::kDidBecomeActiveNotification, onNote));
  observers_.push_back(center.addObserver(NotificationPermissionAsk::answered, onNote));
}

UsageAlertPermissionHintLabel::~UsageAlertPermissionHintLabel() {
  for (const auto token : observers_) platform::NotificationCenter::shared().removeObserver(token);
}

void UsageAlertPermissionHintLabel::activeRefresh() { refresh(); }

void UsageAlertPermissionHintLabel::viewDidMoveToWindow() {
  // The hook also runs when the view leaves its window; window() is null then and no query is
  // made.
  if (window()) refresh();
}

void UsageAlertPermissionHintLabel::refresh() {
  // Without a bundle identifier the settings are not queried, and visibility stays as it was.
  if (!platform::Bundle::main().identifier()) return;
  if (!alertsEnabled_ || !alertsEnabled_()) {
    setHidden(true);
    return;
  }
  // Taken before the request, so a stamp that differs on arrival shows the answer may be out of
  // date.
  const int stamp = NotificationPermissionAsk::ledger().stamp;
  platform::WeakRef<UsageAlertPermissionHintLabel> weak(this);
  platform::UserNotificationCenter::getNotificationSettings([weak, stamp](platform::NotificationSettings settings) {
    // The answer comes on the service's queue; the label is touched on the main thread only.
    platform::MainQueue::async([weak, stamp, settings] {
      auto* self = weak.get();
      if (!self) return;
      const auto ledger = NotificationPermissionAsk::ledger();
      if (ledger.inFlight > 0 || ledger.stamp != stamp) {
        self->setHidden(true);
        return;
      }
      const bool denied = settings.authorizationStatus == platform::NotificationAuthorizationStatus::denied;
      // The switch is asked again because it may have been turned off while the answer was on its
      // way.
      self->setHidden(!(denied && self->alertsEnabled_ && self->alertsEnabled_()));
    });
  });
}

}  // namespace usage
