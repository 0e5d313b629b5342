#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace platform {

// The user's default keychain, for generic-password items addressed by service and account.
// Every call is safe from any thread. Statuses are the system's numeric result codes.
namespace Keychain {

using Status = std::int32_t;
inline constexpr Status kSuccess = 0;
inline constexpr Status kWritePermission = -61;
inline constexpr Status kAuthFailed = -25293;
inline constexpr Status kDuplicateItem = -25299;
inline constexpr Status kItemNotFound = -25300;
inline constexpr Status kNoDefaultKeychain = -25307;
inline constexpr Status kInteractionNotAllowed = -25308;

// Bit 0 of a keychain's status: set while it is unlocked.
inline constexpr std::uint32_t kUnlockedStatusBit = 1;

// Who may read an item once it is stored.
enum class Accessibility { whenUnlocked, afterFirstUnlockThisDeviceOnly };

struct ItemAddress {
  std::string service;
  std::string account;
};

// A handle on the default keychain, as the system hands it out.
struct KeychainRef {
  std::uint64_t identity = 0;
};

// The data of the one item at `address` (at most one item is matched).
[[nodiscard]] std::expected<std::string, Status> copyItemData(const ItemAddress& address);
[[nodiscard]] Status addItem(const ItemAddress& address, std::string_view data, Accessibility accessibility);
// Replaces the data of the item at `address`; its other attributes stay.
[[nodiscard]] Status updateItem(const ItemAddress& address, std::string_view data);
// Deletes every item at `address`.
[[nodiscard]] Status deleteItems(const ItemAddress& address);

[[nodiscard]] std::expected<KeychainRef, Status> copyDefault();
[[nodiscard]] std::expected<std::uint32_t, Status> status(KeychainRef keychain);
// Shows the system's unlock prompt (no password is supplied) and answers once the user has.
[[nodiscard]] Status unlock(KeychainRef keychain);

// The process-wide switch that lets keychain calls show prompts. While it is off, a call
// that would need the user fails with kInteractionNotAllowed instead.
[[nodiscard]] std::expected<bool, Status> userInteractionAllowed();
[[nodiscard]] Status setUserInteractionAllowed(bool allowed);

}  // namespace Keychain
}  // namespace platform
