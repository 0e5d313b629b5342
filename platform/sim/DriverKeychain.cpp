#include "platform/sim/Driver.h"

#include "platform/sim/KeychainWorld.h"

namespace sim {

void Driver::lockKeychain() { KeychainWorld::shared().lock(); }

void Driver::answerKeychainUnlock(bool unlocks) { KeychainWorld::shared().answerUnlock(unlocks); }

void Driver::requireInteraction(const std::string& service, const std::string& account) {
  KeychainWorld::shared().requireInteraction(service, account);
}

void Driver::failKeychainWrites(bool on) { KeychainWorld::shared().failWrites(on); }

void Driver::failKeychainStatus(bool on) { KeychainWorld::shared().failStatusRead(on); }

std::vector<KeychainItem> Driver::keychainItems() const { return KeychainWorld::shared().items(); }

int Driver::keychainUnlockPrompts() const { return KeychainWorld::shared().unlockPrompts(); }

}  // namespace sim
