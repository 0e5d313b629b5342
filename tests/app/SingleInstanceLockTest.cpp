/*
 * Checks the file lock that keeps a second copy of the program from running. The tests hold the
 * lock either from a forked process or from another object in the same process, then try to take
 * it through the same path. The wait callback passed to acquire stands in for sleeping, so retries
 * are counted without real time passing.
 */
#include "app/SingleInstanceLock.h"

#include "tests/support/TestWorld.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SingleInstanceLockTest : public testsupport::WorldTest {
 protected:
  std::string lockPath() const { return SingleInstanceLock::pathFor(home(), "com.ovtek.Quorvel"); }
};

TEST_F(SingleInstanceLockTest, SecondProcessCannotTakeTheLockUntilTheFirstEnds) {
  // The ready pipe tells the parent that the child has tried the lock, and the release pipe keeps
  // the child alive until the parent has been refused.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SingleInstanceLock lock(lockPath());
    const char taken = lock.acquire(false, [](double) {}) ? 'y' : 'n';
    (void)!::write(ready[1], &taken, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);
    ::_exit(0);  // ending the process releases the lock
  }
  char taken = 0;
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');

  SingleInstanceLock second(lockPath());
  ASSERT_TRUE(second.isOpen());
  EXPECT_FALSE(second.acquire(false, [](double) {}));

  (void)!::write(release[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The lock comes free when the child ends, so this attempt must follow waitpid; the same object
  // succeeds after its earlier refusal.
  EXPECT_TRUE(second.acquire(false, [](double) {}));

  struct stat info {};
  ASSERT_EQ(::stat(lockPath().c_str(), &info), 0);
  // umask can be read only by setting it, so the old value is put straight back. A mask of 022
  // gives 0644, and 077 gives 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask);
}

TEST_F(SingleInstanceLockTest, RestartedCopyWaitsForItsPredecessor) {
  SingleInstanceLock predecessor(lockPath());
  ASSERT_TRUE(predecessor.acquire(false, [](double) {}));

  // The predecessor needs 10 s to quit: the lock comes free after the 100th wait.
  int waits = 0;
  SingleInstanceLock restarted(lockPath());
  EXPECT_TRUE(restarted.acquire(true, [&](double seconds) {
    EXPECT_DOUBLE_EQ(seconds, 0.1);
    // The lock is freed inside the wait, so the very next attempt succeeds and the count stops at
    // 100.
    if (++waits == 100) predecessor.closeForTesting();
  }));
  EXPECT_EQ(waits, 100);
}

TEST_F(SingleInstanceLockTest, RestartedCopyGivesUpAfterThreeHundredRetries) {
  SingleInstanceLock holder(lockPath());
  ASSERT_TRUE(holder.acquire(false, [](double) {}));
  int waits = 0;
  SingleInstanceLock restarted(lockPath());
  EXPECT_FALSE(restarted.acquire(true, [&](double) { ++waits; }));
  // 300 waits of 0.1 s make about 30 s before giving up.
  EXPECT_EQ(waits, 300);

  int plainWaits = 0;
  SingleInstanceLock plain(lockPath());
  EXPECT_FALSE(plain.acquire(false, [&](double) { ++plainWaits; }));
  EXPECT_EQ(plainWaits, 0);
}

TEST_F(SingleInstanceLockTest, NeverFollowsASymbolicLink) {
  const std::string target = home() + "/elsewhere";
  ASSERT_EQ(::symlink(target.c_str(), lockPath().c_str()), 0);
  SingleInstanceLock lock(lockPath());
  EXPECT_FALSE(lock.isOpen());
  // Opening through the link could have created the target, so its absence shows that the link was
  // not followed.
  EXPECT_NE(::access(target.c_str(), F_OK), 0);
}

}  // namespace
