#pragma once

#include "platform/Files.h"
#include "platform/Time.h"

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace mail {

// Where opened attachments go: a private folder of the temporary directory, one folder per
// attachment, each file marked as downloaded. Nothing is reused or cleaned: every open
// fetches and writes again.
namespace AttachmentCache {

inline constexpr std::string_view kFolderName = "Tarnfold-Attachments";
inline constexpr std::string_view kQuarantineAttribute = "com.apple.quarantine";

// One attachment of one message of one account. Part ids such as "2" repeat between
// messages, so all three name the folder.
struct Key {
  std::string accountId;
  std::string messageId;
  std::string attachmentId;
};

// The hex SHA-256 of the three ids joined by U+0001.
std::string keyFolderName(const Key& key);
// <private temporary folder>/Tarnfold-Attachments/<key folder>/<safe one-component name>.
// Fails only when there is no private temporary folder.
std::expected<std::string, platform::FileError> cacheURL(const Key& key, std::string_view filename);

using StoreResult = std::expected<std::string, platform::FileError>;
// Writes `bytes` to `cacheURL` on the background queue (folders 0700, the file 0600 and
// atomically), marks it, and answers its path on the main queue.
void store(std::string bytes, const Key& key, std::string_view filename, std::function<void(StoreResult)> done);
// The same work on the calling thread.
StoreResult storeNow(std::string_view bytes, const Key& key, std::string_view filename);

// "0081;<seconds since 1970, lower-case hex>;Tarnfold;".
std::string quarantineValue(platform::Date now);
// Marks the file as downloaded now; a failure is ignored.
void applyQuarantine(const std::string& path);

}  // namespace AttachmentCache
}  // namespace mail
