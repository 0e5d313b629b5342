#include "mail/auth/TokenStore.h"

#include "mail/auth/Keychain.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace mail::TokenStore {
namespace {

using Entries = std::map<std::string, std::string>;

// Taken for the whole of every operation, always before the keychain's own lock.
std::recursive_mutex& lock() {
  static std::recursive_mutex tokenLock;
  return tokenLock;
}

std::string entryKey(const std::string& service, const std::string& account) {
  return service + std::string(1, '\0') + account;
}

// The file's entries, or nothing when it is missing, unreadable or not an object whose
// members are all strings: partial content is never used.
std::optional<Entries> readFile() {
  if (!platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::never)) return std::nullopt;
  auto bytes = platform::Files::read(fileURL());
  if (!bytes) return std::nullopt;
  const auto json = nlohmann::json::parse(*bytes, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  Entries entries;
  for (const auto& [name, value] : json.items()) {
    if (!value.is_string()) return std::nullopt;
    entries[name] = value.get<std::string>();
  }
  return entries;
}

bool persist(const Entries& entries) {
  const std::string path = fileURL();
  (void)platform::Files::createFolders(platform::Files::parentFolder(path), platform::Files::kPrivateFolder);
  std::string bytes;
  try {
    bytes = nlohmann::json(entries).dump();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  // Created 0600 from the start: the secrets are never readable by others, not even briefly.
  return platform::Files::writeAtomically(path, bytes, platform::Files::kPrivateFile).has_value();
}

// Removes one entry. A file that cannot be read is left exactly as it is: it may hold
// secrets we could not read, so a removal neither rewrites nor deletes it.
void fileRemove(const std::string& service, const std::string& account) {
  auto entries = readFile();
  if (!entries) return;
  entries->erase(entryKey(service, account));
  if (!entries->empty()) {
    (void)persist(*entries);
    return;
  }
  (void)platform::Files::remove(fileURL());
}

}  // namespace

std::string fileURL() { return platform::Paths::join(platform::Paths::dataFolder(), "gmail_tokens.json"); }

std::optional<std::string> get(const std::string& service, const std::string& account) {
  const std::lock_guard held(lock());
  if (auto secret = Keychain::get(service, account)) return secret;
  const auto entries = readFile();
  if (!entries) return std::nullopt;
  const auto found = entries->find(entryKey(service, account));
  if (found == entries->end()) return std::nullopt;
  // Moved only when the keychain took it; otherwise a later read tries again.
  if (Keychain::set(found->second, service, account)) fileRemove(service, account);
  return found->second;
}

bool set(const std::string& secret, const std::string& service, const std::string& account) {
  const std::lock_guard held(lock());
  if (Keychain::set(secret, service, account)) {
    fileRemove(service, account);
    return true;
  }
  // No plaintext fallback: a keychain that refuses leaves the secret stored nowhere.
  (void)Keychain::deleteItem(service, account);
  return false;
}

void deleteItem(const std::string& service, const std::string& account) {
  const std::lock_guard held(lock());
  fileRemove(service, account);
  (void)Keychain::deleteItem(service, account);
}

}  // namespace mail::TokenStore
