/*
 * Writes a downloaded attachment below a private temporary folder and marks the file with the
 * quarantine attribute. The ids are hashed into a folder name and the file name is reduced to one
 * path component; the answer is the finished path or the error of the first step that failed. The
 * work can run on the caller's thread or on a background queue that answers on the main queue.
 */
#include "mail/windows/reader/AttachmentCache.h"

#include "mail/windows/reader/ReaderExport.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/ExtendedAttributes.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/posix/Sha256.h"

#include <cerrno>
#include <cmath>
#include <fmt/format.h>
#include <memory>

namespace mail {

std::string AttachmentCache::keyFolderName(const Key& key) {
  // The separator keeps the ids apart: without it "a" with "bc" and "ab" with "c" would hash
  // alike. The digest also gives a name of 64 hex characters, whatever the ids contain.
  return posix::sha256Hex(key.accountId + '\x01' + key.messageId + '\x01' + key.attachmentId);
}

std::expected<std::string, platform::FileError> AttachmentCache::cacheURL(const Key& key, std::string_view filename) {
  const std::string temporary = platform::Paths::temporaryFolder();
  if (temporary.empty()) {
    return std::unexpected(platform::FileError::fromErrno("no private temporary folder for attachments", EACCES));
  }
  const std::string root = platform::Paths::join(temporary, std::string(kFolderName));
  return platform::Paths::join(platform::Paths::join(root, keyFolderName(key)), ReaderExport::safeAttachmentName(filename));
}

AttachmentCache::StoreResult AttachmentCache::storeNow(std::string_view bytes, const Key& key, std::string_view filename) {
  auto path = cacheURL(key, filename);
  if (!path) return path;
  const std::string folder = platform::Files::parentFolder(*path);
  // Both levels private: the last one only gets the mode from createFolders.
  if (auto made = platform::Files::createFolders(platform::Files::parentFolder(folder), platform::Files::kPrivateFolder);
      !made) {
    return std::unexpected(made.error());
  }
  if (auto made = platform::Files::createFolders(folder, platform::Files::kPrivateFolder); !made) {
    return std::unexpected(made.error());
  }
  if (auto written = platform::Files::writeAtomically(*path, bytes, platform::Files::kPrivateFile); !written) {
    return std::unexpected(written.error());
  }
  // Marking comes last because the attribute needs the written file to exist.
  applyQuarantine(*path);
  return path;
}

void AttachmentCache::store(std::string bytes, const Key& key, std::string_view filename,
                            std::function<void(StoreResult)> done) {
  // The views and references passed in may end before the work runs, so the closure owns its data;
  // the bytes are moved in to spare a copy.
  platform::BackgroundQueue::async(
      platform::QualityOfService::utility,
      [bytes = std::move(bytes), key, name = std::string(filename), done = std::move(done)]() mutable {
        auto result = std::make_shared<StoreResult>(storeNow(bytes, key, name));
        platform::MainQueue::async([result, done = std::move(done)] {
          if (done) done(std::move(*result));
        });
      });
}

std::string AttachmentCache::quarantineValue(platform::Date now) {
  // Fractions are cut off and times before 1970 count as 0, so 255.9 seconds puts "ff" in the
  // middle field.
  const auto seconds = static_cast<long long>(std::trunc(platform::unixTimeFromDate(now)));
  return fmt::format("0081;{:x};Tarnfold;", seconds < 0 ? 0 : seconds);
}

void AttachmentCache::applyQuarantine(const std::string& path) {
  (void)platform::Files::setExtendedAttribute(path, kQuarantineAttribute, quarantineValue(platform::Clock::now()));
}

}  // namespace mail
