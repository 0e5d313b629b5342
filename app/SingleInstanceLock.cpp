#include "app/SingleInstanceLock.h"

#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::string SingleInstanceLock::pathFor(const std::string& temporaryFolder, const std::string& bundleIdentifier) {
  return platform::Paths::join(temporaryFolder, bundleIdentifier + ".singleton.lock");
}

SingleInstanceLock::SingleInstanceLock(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)), openError_(fd_ < 0 ? errno : 0) {}

bool SingleInstanceLock::tryLock() const {
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool SingleInstanceLock::acquire(bool waitForPredecessor, const Sleep& sleep) {
  if (fd_ < 0) return false;
  if (tryLock()) return true;
  if (!waitForPredecessor) return false;
  for (int retry = 0; retry < kRestartRetries; ++retry) {
    sleep(kRestartRetryDelay);
    if (tryLock()) return true;
  }
  return tryLock();
}

void SingleInstanceLock::closeForTesting() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
