#include "platform/posix/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(Process, RunCapturingOutputGivesStandardOutputOnly) {
  auto output = posix::runCapturingOutput("/bin/sh", {"-c", "echo out; echo err >&2; read line; echo \"[$line]\""});
  ASSERT_TRUE(output.has_value()) << output.error();
  EXPECT_EQ(*output, "out\n[]\n");
  EXPECT_FALSE(posix::runCapturingOutput("/no/such/program", {}).has_value());
}

bool isGone(pid_t pid) {
  // A zombie still answers kill(0); only a reaped child is gone.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

pid_t pidFrom(const std::string& path) {
  std::ifstream in(path);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

// A lookup that never answers must not hold the caller for ever: the child and what it started
// are killed and the child reaped once the limit passes.
TEST(Process, RunCapturingOutputStopsAChildThatOutlivesItsTimeLimit) {
  char folder[] = "/tmp/quorvel-process-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string child = std::string(folder) + "/child";
  struct Row {
    const char* what;
    std::string script;
  };
  const Row rows[] = {
      {"never writes", "echo $$ > " + child + "; exec sleep 30"},
      {"closes its output and lingers", "echo $$ > " + child + "; exec sleep 30 >&-"},
      {"leaves a child holding the output", "echo $$ > " + child + "; sleep 30 & wait"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ::unlink(child.c_str());
    const auto output = posix::runCapturingOutput("/bin/sh", {"-c", row.script}, 0.2);
    ASSERT_FALSE(output.has_value());
    EXPECT_NE(output.error().find("no answer within 0.2 s"), std::string::npos) << output.error();
    if (const pid_t pid = pidFrom(child); pid > 0) {
      EXPECT_TRUE(isGone(pid));
    }
  }
  const auto quick = posix::runCapturingOutput("/bin/sh", {"-c", "echo fast"}, 5.0);
  ASSERT_TRUE(quick.has_value());
  EXPECT_EQ(*quick, "fast\n");
  std::filesystem::remove_all(folder);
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
