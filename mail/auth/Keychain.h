#pragma once

#include <optional>
#include <string>

namespace mail {

// Generic-password items of the user's default keychain, by service and account. Every
// operation first offers the system's unlock prompt when the keychain is locked, and gives
// up when it stays locked. Safe from any thread; no operation logs or throws.
namespace Keychain {

std::optional<std::string> get(const std::string& service, const std::string& account);
// Updates the item, or adds one readable only after the first unlock on this device. False
// when the keychain refused, stayed locked, or the item can only be read with the user's help.
bool set(const std::string& secret, const std::string& service, const std::string& account);
// Deletes the item; true unless the keychain stayed locked.
bool deleteItem(const std::string& service, const std::string& account);
// True only when the default keychain's status could be read and says it is locked.
bool keychainLocked();

}  // namespace Keychain
}  // namespace mail
