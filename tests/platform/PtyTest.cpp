#include "platform/posix/Pty.h"

#include <gtest/gtest.h>

namespace {

// Reads until `text` shows up or the terminal closes.
std::string readUntil(posix::Pty& pty, const std::string& text) {
  std::string all;
  while (all.find(text) == std::string::npos) {
    auto chunk = pty.read(5.0);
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
  const std::string start = readUntil(*pty, "|/nowhere]");
  EXPECT_NE(start.find("50 200"), std::string::npos) << start;
  EXPECT_NE(start.find("[|/nowhere]"), std::string::npos) << start;
  ASSERT_TRUE(pty->write("hello\r"));
  EXPECT_NE(readUntil(*pty, "got hello").find("got hello"), std::string::npos);
  while (!pty->exitStatus()) (void)pty->read(1.0);  // wait for the child to end
  EXPECT_EQ(pty->exitStatus(), 3);
}

TEST(Pty, MissingExecutableEndsWith127) {
  auto pty = posix::Pty::spawn({"/no/such/program", {}, {}, "", 24, 80});
  ASSERT_TRUE(pty.has_value());
  while (!pty->exitStatus()) (void)pty->read(1.0);
  EXPECT_EQ(pty->exitStatus(), 127);
}

}  // namespace
