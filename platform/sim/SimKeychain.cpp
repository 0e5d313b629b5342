/*
 * Passes keychain calls on to the shared simulated keychain, which holds the items, the lock
 * status and the interaction setting. Nothing is kept here, so calls made through different
 * references see the same state.
 */
#include "platform/Keychain.h"

#include "platform/sim/KeychainWorld.h"

namespace platform::Keychain {

std::expected<std::string, Status> copyItemData(const ItemAddress& address) {
  return sim::KeychainWorld::shared().copyItemData(address);
}

Status addItem(const ItemAddress& address, std::string_view data, Accessibility accessibility) {
  return sim::KeychainWorld::shared().addItem(address, data, accessibility);
}

Status updateItem(const ItemAddress& address, std::string_view data) {
  return sim::KeychainWorld::shared().updateItem(address, data);
}

Status deleteItems(const ItemAddress& address) { return sim::KeychainWorld::shared().deleteItems(address); }

// There is one keychain, so the reference is a fixed value; status and unlock ignore the one they
// are given.
std::expected<KeychainRef, Status> copyDefault() { return KeychainRef{1}; }

std::expected<std::uint32_t, Status> status(KeychainRef) { return sim::KeychainWorld::shared().status(); }

Status unlock(KeychainRef) { return sim::KeychainWorld::shared().unlock(); }

std::expected<bool, Status> userInteractionAllowed() { return sim::KeychainWorld::shared().userInteractionAllowed(); }

Status setUserInteractionAllowed(bool allowed) {
  sim::KeychainWorld::shared().setUserInteractionAllowed(allowed);
  // The setting can't fail here, so success is always reported.
  return kSuccess;
}

}  // namespace platform::Keychain
