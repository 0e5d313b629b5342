#pragma once

// Asks, once, for permission to show user notifications, and only while the system has no
// answer recorded. Every place that needs notifications calls `requestIfNeeded()`.
namespace NotificationPermissionAsk {

// Posted on the default notification centre, from the main queue, when the user answered.
inline constexpr const char* answered = "QuorvelNotificationPermissionAnswered";

// Asks in flight and a change counter; views that explain the permission compare `stamp`.
struct NotificationAskLedger {
  int inFlight = 0;
  int stamp = 0;
};

// Returns at once; the ask completes later.
void requestIfNeeded();
// A copy taken under the ledger's lock.
NotificationAskLedger ledger();

void resetForTesting();

}  // namespace NotificationPermissionAsk
