#pragma once

#include <optional>
#include <string>

namespace mail {

// The secrets the program keeps across launches (refresh tokens, app passwords, access
// tokens), each under a service and an account name. They live in the keychain; the older
// file <data folder>/gmail_tokens.json is only read, and an entry found there is moved into
// the keychain. A secret is never written to the file. Safe from any thread; nothing is cached.
namespace TokenStore {

// The keychain's secret, else the file's (moved into the keychain when that succeeds).
std::optional<std::string> get(const std::string& service, const std::string& account);
// Stores the secret in the keychain and clears any file entry of the same key. False when
// the keychain did not take it; the key then holds no keychain item at all.
bool set(const std::string& secret, const std::string& service, const std::string& account);
// Removes the secret from the file and from the keychain.
void deleteItem(const std::string& service, const std::string& account);

std::string fileURL();

}  // namespace TokenStore
}  // namespace mail
