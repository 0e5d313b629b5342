/*
 * Keeps the accounts in memory and mirrors them to one JSON file: the constructor loads it once,
 * and each upsert or remove changes the list and then tries to rewrite the whole file. A file that
 * could not be read or decoded leaves the list empty and sets a flag. While that flag is set, a
 * save first moves the old file aside, so its content is not overwritten.
 */
#include "mail/controller/AccountStore.h"

#include "app/UnicodeText.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/SetAside.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <string_view>

namespace mail {
namespace {

const platform::SystemLog& log() {
  static const platform::SystemLog logger(platform::kLogSubsystem, "mail.accounts");
  return logger;
}

}  // namespace

std::string AccountStore::fileURL() { return platform::Paths::join(platform::Paths::dataFolder(), "accounts.json"); }

AccountStore::AccountStore() {
  if (const auto folder = platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::never); !folder) {
    // Nothing is read from a refused folder, and a file there is set aside rather than replaced.
    unreadableFileOnDisk_ = folder.error() != platform::FolderRefusal::missing;
    return;
  }
  const std::string path = fileURL();
  auto bytes = platform::Files::read(path);
  if (!bytes) {
    // No file yet is an ordinary empty start; any other read error means there may be content to
    // keep.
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
    // Ids are matched by the same canonical comparison here and in `remove`. A match is replaced
    // in place, so the account keeps its position in the list.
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
  auto aside = platform::SetAside::file(fileURL());
  if (!aside) {
    // The file has gone since it was found unreadable, so nothing is left to preserve and the save
    // can go ahead.
    if (aside.error().code == ENOENT) return true;
    log().error("could not set the unreadable accounts file aside; not overwriting it: " + aside.error().message);
    return false;
  }
  log().notice("set the unreadable accounts file aside as " + *aside);
  return true;
}

void AccountStore::save() {
  const std::string path = fileURL();
  if (!platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::ifMissing)) return;
  if (unreadableFileOnDisk_) {
    // On failure the flag stays set and nothing is written: the change lives only in memory until
    // a later save succeeds.
    if (!setUnreadableFileAside()) return;
    unreadableFileOnDisk_ = false;
  }
  const std::string bytes = Account::encodeList(accounts_);
  if (auto written = platform::Files::writeAtomically(path, bytes, platform::Files::kPrivateFile); !written) {
    log().error("could not save the accounts: " + written.error().message);
  }
}

}  // namespace mail
