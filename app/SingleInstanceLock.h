#pragma once

#include "platform/Time.h"

#include <functional>
#include <string>

// The lock that keeps one copy of the program running: an exclusive, non-blocking flock on
// <temporary folder>/<bundle identifier>.singleton.lock, held for the life of the process.
class SingleInstanceLock {
 public:
  using Sleep = std::function<void(platform::TimeInterval)>;

  static constexpr int kRestartRetries = 300;
  static constexpr platform::TimeInterval kRestartRetryDelay = 0.1;

  static std::string pathFor(const std::string& temporaryFolder, const std::string& bundleIdentifier);

  // Opens (creating, 0644, close-on-exec, never through a symbolic link) the lock file.
  explicit SingleInstanceLock(const std::string& path);
  // Closing the descriptor would release the lock, so it stays open while the process runs.
  ~SingleInstanceLock() = default;
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Why the lock file could not be opened (an errno); 0 when it is open.
  int openError() const { return openError_; }
  // One try; with `waitForPredecessor`, then up to 300 retries 100 ms apart and a last try.
  bool acquire(bool waitForPredecessor, const Sleep& sleep);
  // Tests: close the descriptor, which releases the lock.
  void closeForTesting();

 private:
  bool tryLock() const;
  int fd_ = -1;
  int openError_ = 0;
};
