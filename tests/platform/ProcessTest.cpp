#include "platform/posix/Process.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(Process, RunCapturingOutputGivesStandardOutputOnly) {
  auto output = posix::runCapturingOutput("/bin/sh", {"-c", "echo out; echo err >&2; read line; echo \"[$line]\""});
  ASSERT_TRUE(output.has_value()) << output.error();
  EXPECT_EQ(*output, "out\n[]\n");
  EXPECT_FALSE(posix::runCapturingOutput("/no/such/program", {}).has_value());
}

TEST(Process, EnvironmentAndLoginShell) {
  ::setenv("QUORVEL_PROCESS_TEST", "a=b", 1);
  const auto environment = posix::processEnvironment();
  EXPECT_EQ(environment.at("QUORVEL_PROCESS_TEST"), "a=b");
  ::unsetenv("QUORVEL_PROCESS_TEST");
  const auto shell = posix::loginShell();
  if (shell) {
    EXPECT_TRUE(shell->starts_with("/")) << *shell;
  }
}

}  // namespace
