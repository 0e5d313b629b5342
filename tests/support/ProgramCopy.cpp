/*
 * Starts a child process with its standard streams redirected and hands the parent's pipe ends and
 * the process id to the caller, who has to close and reap them. Failures are non-fatal test
 * expectations, since the function must return a value.
 */
#include "tests/support/ProgramCopy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

namespace testsupport {

ProgramCopy startProgramCopy(const std::string& executable, const std::string& home,
                             const std::vector<std::string>& arguments, const std::optional<std::string>& errorsFile) {
  int in[2];
  int out[2];
  // Stays at -1 when errors go to a file, which the later close and the returned field rely on.
  int err[2] = {-1, -1};
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  if (!errorsFile) {
    EXPECT_EQ(::pipe(err), 0);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (errorsFile) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  }
  std::vector<std::string> argv{executable, "--home", home};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // Pointers are taken only once `argv` is complete, because growing it could move the strings.
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  // This is the child's whole environment; nothing is inherited from the test process.
  std::vector<std::string> environment{"TMPDIR=" + home, "HOME=" + home, "TZ=UTC"};
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  ProgramCopy copy;
  EXPECT_EQ(::posix_spawn(&copy.pid, executable.c_str(), &actions, nullptr, pointers.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // With the parent's write ends closed, its reads can reach end of file once the child's side is
  // closed.
  if (err[1] >= 0) ::close(err[1]);
  copy.input = in[1];
  copy.output = out[0];
  copy.errors = err[0];
  return copy;
}

}  // namespace testsupport
