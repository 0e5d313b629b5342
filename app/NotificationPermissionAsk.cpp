/*
 * Reads the recorded authorisation first and puts the question to the user only while it is
 * undetermined. The ledger is updated when an ask starts and again when it is answered, so `stamp`
 * moves by two over a whole ask. The `answered` notification is queued after the second update, so
 * its observers can read the new ledger.
 */
#include "app/NotificationPermissionAsk.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserNotificationCenter.h"

#include <algorithm>
#include <mutex>

namespace NotificationPermissionAsk {
namespace {

// The service answers on its own queues, so every touch of the ledger takes the lock.
std::mutex& ledgerLock() {
  // Never destroyed, so an answer that arrives while the process exits still finds a live mutex.
  static auto* lock = new std::mutex();
  return *lock;
}

NotificationAskLedger& sharedLedger() {
  static NotificationAskLedger ledger;
  return ledger;
}

void requestNow() {
  {
    // The guard's scope ends before the service is called, because the completion takes the same
    // non-recursive mutex.
    const std::lock_guard guard(ledgerLock());
    sharedLedger().inFlight += 1;
    sharedLedger().stamp += 1;
  }
  using namespace platform::NotificationAuthorizationOption;
  platform::UserNotificationCenter::requestAuthorization(alert | sound, [](bool, std::optional<platform::NotificationError>) {
    {
      const std::lock_guard guard(ledgerLock());
      // A reset during an ask leaves the count at 0, and the late answer would otherwise take it
      // to -1.
      sharedLedger().inFlight = std::max(sharedLedger().inFlight - 1, 0);
      sharedLedger().stamp += 1;
    }
    platform::MainQueue::async([] { platform::NotificationCenter::shared().post(answered); });
  });
}

}  // namespace

void requestIfNeeded() {
  platform::UserNotificationCenter::getNotificationSettings([](platform::NotificationSettings settings) {
    if (settings.authorizationStatus != platform::NotificationAuthorizationStatus::notDetermined) return;
    requestNow();
  });
}

NotificationAskLedger ledger() {
  const std::lock_guard guard(ledgerLock());
  return sharedLedger();
}

void resetForTesting() {
  const std::lock_guard guard(ledgerLock());
  sharedLedger() = NotificationAskLedger{};
}

}  // namespace NotificationPermissionAsk
