#include "mail/auth/Keychain.h"

#include "app/UnicodeText.h"
#include "platform/Keychain.h"

#include <mutex>

namespace mail::Keychain {
namespace {

namespace kc = platform::Keychain;

// Held around every call that switches the process-wide interaction setting, and around
// the unlock prompt, so that two threads never interleave a switch-off and a restore.
std::recursive_mutex& callLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Runs `call` with keychain prompts switched off, then restores what was set before.
template <typename Call>
auto quietly(Call&& call) {
  const std::lock_guard held(callLock());
  const bool wasAllowed = kc::userInteractionAllowed().value_or(true);
  (void)kc::setUserInteractionAllowed(false);
  auto result = call();
  (void)kc::setUserInteractionAllowed(wasAllowed);
  return result;
}

struct QuietRead {
  std::optional<std::string> value;
  bool refused = false;
};

QuietRead readQuietly(const kc::ItemAddress& address) {
  const auto data = quietly([&] { return kc::copyItemData(address); });
  if (data) {
    if (!UnicodeText::isValidUtf8(*data)) return {};
    return {*data, false};
  }
  if (data.error() == kc::kItemNotFound) return {};
  return {std::nullopt, true};
}

// The unlock step every operation starts with: false when the keychain stays locked.
bool unlockedOrPrompted() {
  if (!keychainLocked()) return true;
  const auto keychain = kc::copyDefault();
  if (!keychain) return false;
  {
    const std::lock_guard held(callLock());
    (void)kc::unlock(*keychain);
  }
  return !keychainLocked();
}

}  // namespace

bool keychainLocked() {
  const auto keychain = kc::copyDefault();
  if (!keychain) return false;
  const auto status = kc::status(*keychain);
  if (!status) return false;
  return (*status & kc::kUnlockedStatusBit) == 0;
}

std::optional<std::string> get(const std::string& service, const std::string& account) {
  if (!unlockedOrPrompted()) return std::nullopt;
  return readQuietly({service, account}).value;
}

bool set(const std::string& secret, const std::string& service, const std::string& account) {
  if (!unlockedOrPrompted()) return false;
  const kc::ItemAddress address{service, account};
  const QuietRead existing = readQuietly(address);
  if (existing.value) return quietly([&] { return kc::updateItem(address, secret); }) == kc::kSuccess;
  if (existing.refused) return false;
  return kc::addItem(address, secret, kc::Accessibility::afterFirstUnlockThisDeviceOnly) == kc::kSuccess;
}

bool deleteItem(const std::string& service, const std::string& account) {
  if (!unlockedOrPrompted()) return false;
  (void)quietly([&] { return kc::deleteItems({service, account}); });
  return true;
}

}  // namespace mail::Keychain
