#include "mail/AccountStore.h"

#include "app/UnicodeText.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <string_view>

namespace mail {
namespace {

const platform::SystemLog& log() {
  static const platform::SystemLog logger(platform::kLogSubsystem, "mail.accounts");
  return logger;
}

// accounts.json.unreadable, or the first numbered name after it that is free, so an older
// copy set aside earlier is never replaced.
std::string freeAsideName(const std::string& path) {
  const std::string base = path + ".unreadable";
  if (!platform::Files::exists(base)) return base;
  for (int n = 2;; ++n) {
    std::string candidate = base + "." + std::to_string(n);
    if (!platform::Files::exists(candidate)) return candidate;
  }
}

}  // namespace

std::string AccountStore::fileURL() { return platform::Paths::join(platform::Paths::dataFolder(), "accounts.json"); }

AccountStore::AccountStore() {
  const std::string path = fileURL();
  auto bytes = platform::Files::read(path);
  if (!bytes) {
    unreadableFileOnDisk_ = bytes.error().code != ENOENT;
    return;
  }
  auto decoded = Account::decodeList(*bytes);
  if (!decoded) {
    unreadableFileOnDisk_ = true;
    return;
  }
  accounts_ = std::move(*decoded);
}

void AccountStore::upsert(const Account& account) {
  const std::string id = account.id();
  bool replaced = false;
  for (Account& existing : accounts_) {
    if (UnicodeText::canonicallyEqual(existing.id(), id)) {
      existing = account;
      replaced = true;
      break;
    }
  }
  if (!replaced) accounts_.push_back(account);
  save();
}

void AccountStore::remove(const std::string& id) {
  std::erase_if(accounts_, [&](const Account& account) { return UnicodeText::canonicallyEqual(account.id(), id); });
  save();
}

bool AccountStore::setUnreadableFileAside() {
  const std::string path = fileURL();
  if (!platform::Files::exists(path)) return true;
  const std::string aside = freeAsideName(path);
  if (auto moved = platform::Files::move(path, aside); !moved) {
    log().error("could not set the unreadable accounts file aside; not overwriting it: " + moved.error().message);
    return false;
  }
  log().notice("set the unreadable accounts file aside as " + aside);
  return true;
}

void AccountStore::save() {
  const std::string path = fileURL();
  (void)platform::Files::createFolders(platform::Files::parentFolder(path), platform::Files::kPrivateFolder);
  if (unreadableFileOnDisk_) {
    if (!setUnreadableFileAside()) return;
    unreadableFileOnDisk_ = false;
  }
  const std::string bytes = Account::encodeList(accounts_);
  if (auto written = platform::Files::writeAtomically(path, bytes, platform::Files::kPrivateFile); !written) {
    log().error("could not save the accounts: " + written.error().message);
  }
}

}  // namespace mail
