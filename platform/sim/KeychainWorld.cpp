#include "platform/sim/KeychainWorld.h"

#include "platform/Base64.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SetAside.h"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>

namespace sim {
namespace {

namespace kc = platform::Keychain;
using Json = nlohmann::json;

constexpr kc::Status kUserCanceled = -128;
constexpr kc::Status kInvalidKeychain = -25295;

bool sameAddress(const KeychainItem& item, const kc::ItemAddress& address) {
  return item.service == address.service && item.account == address.account;
}

std::string accessibilityName(kc::Accessibility accessibility) {
  return accessibility == kc::Accessibility::afterFirstUnlockThisDeviceOnly ? "afterFirstUnlockThisDeviceOnly"
                                                                            : "whenUnlocked";
}

std::expected<std::vector<KeychainItem>, std::string> decodeItems(const std::string& bytes) {
  const Json root = Json::parse(bytes, nullptr, false);
  if (!root.is_array()) return std::unexpected("not a list of items");
  std::vector<KeychainItem> items;
  for (const Json& entry : root) {
    if (!entry.is_object()) return std::unexpected("an item is not an object");
    const auto text = [&](const char* name) -> const std::string* {
      const auto found = entry.find(name);
      return found != entry.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* service = text("service");
    const std::string* account = text("account");
    const std::string* data = text("data");
    if (!service || !account || !data) return std::unexpected("an item lacks its address or data");
    auto bytesOfData = platform::base64Decode(*data);
    if (!bytesOfData) return std::unexpected("an item's data is not base64");
    KeychainItem item{*service, *account, std::string(bytesOfData->begin(), bytesOfData->end())};
    if (const std::string* access = text("accessibility"); access && *access == "afterFirstUnlockThisDeviceOnly") {
      item.accessibility = kc::Accessibility::afterFirstUnlockThisDeviceOnly;
    }
    item.needsInteraction = entry.value("needsInteraction", false);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

KeychainWorld& KeychainWorld::shared() {
  static KeychainWorld world;
  return world;
}

std::string KeychainWorld::fileForHome(const std::string& home) {
  return platform::Paths::join(platform::Paths::join(platform::Paths::join(home, "Library"), "Keychains"),
                               "login-keychain.json");
}

void KeychainWorld::followHome() {
  const std::string home = platform::Paths::home();
  if (home == home_) return;
  home_ = home;
  items_.clear();
  locked_ = false;
  unlockAnswer_ = true;
  failWrites_ = false;
  failStatusRead_ = false;
  interactionAllowed_ = true;
  unlockPrompts_ = 0;
  unreadableFileOnDisk_ = false;
  auto bytes = platform::Files::read(fileForHome(home));
  if (!bytes) {
    unreadableFileOnDisk_ = bytes.error().code != ENOENT;
    return;
  }
  auto decoded = decodeItems(*bytes);
  if (!decoded) {
    unreadableFileOnDisk_ = true;
    return;
  }
  items_ = std::move(*decoded);
}

bool KeychainWorld::save() {
  const std::string path = fileForHome(home_);
  if (!platform::Files::createFolders(platform::Files::parentFolder(path), platform::Files::kPrivateFolder)) return false;
  if (unreadableFileOnDisk_) {
    // Keep what we could not read; never write over it.
    auto aside = platform::SetAside::file(path);
    if (!aside && aside.error().code != ENOENT) return false;
    unreadableFileOnDisk_ = false;
  }
  Json root = Json::array();
  for (const KeychainItem& item : items_) {
    root.push_back({{"service", item.service},
                    {"account", item.account},
                    {"data", platform::base64Encode(std::string_view(item.data))},
                    {"accessibility", accessibilityName(item.accessibility)},
                    {"needsInteraction", item.needsInteraction}});
  }
  return platform::Files::writeAtomically(path, root.dump(), platform::Files::kPrivateFile).has_value();
}

bool KeychainWorld::blockedByLock() const { return locked_; }

std::expected<std::string, KeychainWorld::Status> KeychainWorld::copyItemData(const ItemAddress& address) {
  const std::lock_guard held(mutex_);
  followHome();
  if (blockedByLock()) return std::unexpected(interactionAllowed_ ? kc::kAuthFailed : kc::kInteractionNotAllowed);
  const auto found = std::ranges::find_if(items_, [&](const KeychainItem& item) { return sameAddress(item, address); });
  if (found == items_.end()) return std::unexpected(kc::kItemNotFound);
  if (found->needsInteraction && !interactionAllowed_) return std::unexpected(kc::kInteractionNotAllowed);
  return found->data;
}

KeychainWorld::Status KeychainWorld::addItem(const ItemAddress& address, std::string_view data,
                                             kc::Accessibility accessibility) {
  const std::lock_guard held(mutex_);
  followHome();
  if (blockedByLock()) return interactionAllowed_ ? kc::kAuthFailed : kc::kInteractionNotAllowed;
  if (failWrites_) return kc::kWritePermission;
  if (std::ranges::any_of(items_, [&](const KeychainItem& item) { return sameAddress(item, address); })) {
    return kc::kDuplicateItem;
  }
  items_.push_back(KeychainItem{address.service, address.account, std::string(data), accessibility});
  if (save()) return kc::kSuccess;
  items_.pop_back();
  return kc::kWritePermission;
}

KeychainWorld::Status KeychainWorld::updateItem(const ItemAddress& address, std::string_view data) {
  const std::lock_guard held(mutex_);
  followHome();
  if (blockedByLock()) return interactionAllowed_ ? kc::kAuthFailed : kc::kInteractionNotAllowed;
  const auto found = std::ranges::find_if(items_, [&](const KeychainItem& item) { return sameAddress(item, address); });
  if (found == items_.end()) return kc::kItemNotFound;
  if (found->needsInteraction && !interactionAllowed_) return kc::kInteractionNotAllowed;
  if (failWrites_) return kc::kWritePermission;
  std::string previous = std::exchange(found->data, std::string(data));
  if (save()) return kc::kSuccess;
  found->data = std::move(previous);
  return kc::kWritePermission;
}

KeychainWorld::Status KeychainWorld::deleteItems(const ItemAddress& address) {
  const std::lock_guard held(mutex_);
  followHome();
  if (blockedByLock()) return interactionAllowed_ ? kc::kAuthFailed : kc::kInteractionNotAllowed;
  const bool needsUser = std::ranges::any_of(
      items_, [&](const KeychainItem& item) { return sameAddress(item, address) && item.needsInteraction; });
  if (needsUser && !interactionAllowed_) return kc::kInteractionNotAllowed;
  const auto before = items_;
  const auto removed = std::erase_if(items_, [&](const KeychainItem& item) { return sameAddress(item, address); });
  if (removed == 0) return kc::kItemNotFound;
  if (save()) return kc::kSuccess;
  items_ = before;
  return kc::kWritePermission;
}

std::expected<std::uint32_t, KeychainWorld::Status> KeychainWorld::status() {
  const std::lock_guard held(mutex_);
  followHome();
  if (failStatusRead_) return std::unexpected(kInvalidKeychain);
  return locked_ ? 0u : kc::kUnlockedStatusBit;
}

KeychainWorld::Status KeychainWorld::unlock() {
  const std::lock_guard held(mutex_);
  followHome();
  ++unlockPrompts_;
  if (!unlockAnswer_) return kUserCanceled;
  locked_ = false;
  return kc::kSuccess;
}

bool KeychainWorld::userInteractionAllowed() {
  const std::lock_guard held(mutex_);
  followHome();
  return interactionAllowed_;
}

void KeychainWorld::setUserInteractionAllowed(bool allowed) {
  const std::lock_guard held(mutex_);
  followHome();
  interactionAllowed_ = allowed;
}

void KeychainWorld::lock() {
  const std::lock_guard held(mutex_);
  followHome();
  locked_ = true;
}

void KeychainWorld::answerUnlock(bool unlocks) {
  const std::lock_guard held(mutex_);
  followHome();
  unlockAnswer_ = unlocks;
}

void KeychainWorld::requireInteraction(const std::string& service, const std::string& account) {
  const std::lock_guard held(mutex_);
  followHome();
  for (KeychainItem& item : items_) {
    if (sameAddress(item, {service, account})) item.needsInteraction = true;
  }
  (void)save();
}

void KeychainWorld::failWrites(bool on) {
  const std::lock_guard held(mutex_);
  followHome();
  failWrites_ = on;
}

void KeychainWorld::failStatusRead(bool on) {
  const std::lock_guard held(mutex_);
  followHome();
  failStatusRead_ = on;
}

std::vector<KeychainItem> KeychainWorld::items() {
  const std::lock_guard held(mutex_);
  followHome();
  return items_;
}

int KeychainWorld::unlockPrompts() {
  const std::lock_guard held(mutex_);
  followHome();
  return unlockPrompts_;
}

}  // namespace sim
