/*
 * Runs real programs, mostly small shell scripts, on pseudo-terminals and checks what they print,
 * how they end and who collects them. A test spawns a child and, where it goes on to write to it
 * or signal it, first reads up to a marker that proves the child has got that far. Exit statuses
 * are compared only after the child has been seen to end.
 */
#include "platform/posix/Pty.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// Reads until `text` shows up or the terminal closes.
std::string readUntil(posix::Pty& pty, const std::string& text) {
  std::string all;
  // The search covers all text so far, so a marker split over two chunks is still found.
  while (all.find(text) == std::string::npos) {
    auto chunk = pty.read(5.0);
    // Giving up returns what has arrived, so the caller's own check fails instead of the loop
    // running on.
    if (!chunk || chunk->empty()) break;
    all += *chunk;
  }
  return all;
}

TEST(Pty, ChildRunsOnATerminalOfTheGivenSizeWithOnlyTheGivenEnvironment) {
  auto pty = posix::Pty::spawn({"/bin/sh",
                                {"-c", "stty size; echo \"[$QV_SECRET|$HOME]\"; read line; echo \"got $line\"; exit 3"},
                                {{"HOME", "/nowhere"}, {"PATH", "/usr/bin:/bin"}},
                                "",
                                50,
                                200});
  ASSERT_TRUE(pty.has_value()) << pty.error();
  // Waits for the tail of the line only: a leaked QV_SECRET would still end the wait and show up
  // in the failure message.
  const std::string start = readUntil(*pty, "|/nowhere]");
  EXPECT_NE(start.find("50 200"), std::string::npos) << start;
  EXPECT_NE(start.find("[|/nowhere]"), std::string::npos) << start;
  // A carriage return is what the Enter key sends; the terminal turns it into the newline that
  // ends the shell's `read`.
  ASSERT_TRUE(pty->write("hello\r"));
  EXPECT_NE(readUntil(*pty, "got hello").find("got hello"), std::string::npos);
  while (!pty->exitStatus()) (void)pty->read(1.0);  // wait for the child to end
  EXPECT_EQ(pty->exitStatus(), 3);
}

TEST(Pty, MissingExecutableEndsWith127) {
  auto pty = posix::Pty::spawn({"/no/such/program", {}, {}, "", 24, 80});
  // Spawning succeeds even for a missing program; the failure shows only in the child's exit
  // status.
  ASSERT_TRUE(pty.has_value());
  while (!pty->exitStatus()) (void)pty->read(1.0);
  EXPECT_EQ(pty->exitStatus(), 127);
}

TEST(Pty, ChunksAreBoundedAndTheEndIsReported) {
  auto pty = posix::Pty::spawn({"/bin/sh", {"-c", "printf 0123456789; exit 0"}, {}, "", 24, 80});
  ASSERT_TRUE(pty.has_value());
  std::string all;
  for (;;) {
    auto chunk = pty->readChunk(5.0, 4);
    EXPECT_LE(chunk.bytes.size(), 4u);
    all += chunk.bytes;
    // A hang-up alone does not end the loop, because the same chunk may still carry output.
    if (chunk.ended || (chunk.hungUp && chunk.bytes.empty())) break;
  }
  EXPECT_EQ(all, "0123456789");
  EXPECT_TRUE(pty->waitForExit(5.0));
  EXPECT_EQ(pty->exitStatus(), 0);
}

TEST(Pty, GroupSignalsReachWhatTheChildStartedAndTheWaitEndsWithIt) {
  // The shell ignores the polite stop and the hang-up, and so does the sleep it starts.
  auto pty = posix::Pty::spawn({"/bin/sh", {"-c", "trap '' TERM HUP; echo ready; sleep 30; echo survived"}, {}, "", 24, 80});
  ASSERT_TRUE(pty.has_value());
  EXPECT_NE(readUntil(*pty, "ready").find("ready"), std::string::npos);
  pty->signalGroup(SIGTERM);
  // An ignored signal stays ignored in programs the shell starts, so neither process ends and the
  // wait runs out.
  EXPECT_FALSE(pty->waitForExit(0.1));
  pty->closeTerminal();
  pty->signalGroup(SIGKILL);
  EXPECT_TRUE(pty->waitForExit(5.0));
  // Death by a signal is reported the way shells do it: 128 + 9 = 137.
  EXPECT_EQ(pty->exitStatus(), 128 + SIGKILL);
  EXPECT_EQ(pty->releaseChild(), -1);  // reaped: nothing left to hand over
}

TEST(Pty, AReleasedChildIsLeftToItsNewOwner) {
  pid_t pid = -1;
  {
    auto pty = posix::Pty::spawn({"/bin/sh", {"-c", "echo ready; read line"}, {}, "", 24, 80});
    ASSERT_TRUE(pty.has_value());
    EXPECT_NE(readUntil(*pty, "ready").find("ready"), std::string::npos);
    ::kill(pty->pid(), SIGKILL);
    // Released before the block ends, so the Pty's destructor no longer has this child to deal
    // with.
    pid = pty->releaseChild();
  }
  ASSERT_GT(pid, 0);
  posix::reapChild(pid);
  errno = 0;
  // With errno cleared first, ECHILD can only come from this call: reapChild has already collected
  // the process.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
