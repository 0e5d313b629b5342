#pragma once

#include "platform/Keychain.h"

#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One generic-password item of the simulated login keychain.
struct KeychainItem {
  std::string service;
  std::string account;
  std::string data;
  platform::Keychain::Accessibility accessibility = platform::Keychain::Accessibility::whenUnlocked;
  // The item's access list leaves this program out: reading it needs the user.
  bool needsInteraction = false;
  friend bool operator==(const KeychainItem&, const KeychainItem&) = default;
};

// The simulated login keychain behind platform::Keychain. It belongs to the current home:
// its items persist in <home>/Library/Keychains/login-keychain.json (0600, written
// atomically), and a new home starts a fresh keychain, unlocked and without faults. That
// file stands for the system's own store; product code never reads it. Safe from any thread.
class KeychainWorld {
 public:
  using Status = platform::Keychain::Status;
  using ItemAddress = platform::Keychain::ItemAddress;

  static KeychainWorld& shared();
  static std::string fileForHome(const std::string& home);

  std::expected<std::string, Status> copyItemData(const ItemAddress& address);
  Status addItem(const ItemAddress& address, std::string_view data, platform::Keychain::Accessibility accessibility);
  Status updateItem(const ItemAddress& address, std::string_view data);
  Status deleteItems(const ItemAddress& address);

  std::expected<std::uint32_t, Status> status();
  Status unlock();
  bool userInteractionAllowed();
  void setUserInteractionAllowed(bool allowed);

  // --- What tests and the console change ---
  void lock();
  // What the user answers to the unlock prompt from now on (the default unlocks).
  void answerUnlock(bool unlocks);
  void requireInteraction(const std::string& service, const std::string& account);
  void failWrites(bool on);
  void failStatusRead(bool on);
  std::vector<KeychainItem> items();
  int unlockPrompts();

 private:
  KeychainWorld() = default;
  // Loads the keychain of the current home when the home changed. Mutex held.
  void followHome();
  // Writes the items to the home's file; false when that failed. Mutex held.
  bool save();
  bool blockedByLock() const;

  std::recursive_mutex mutex_;
  std::string home_;
  std::vector<KeychainItem> items_;
  bool locked_ = false;
  bool unlockAnswer_ = true;
  bool failWrites_ = false;
  bool failStatusRead_ = false;
  bool interactionAllowed_ = true;
  bool unreadableFileOnDisk_ = false;
  int unlockPrompts_ = 0;
};

}  // namespace sim
