#include "tests/support/TestWorld.h"

#include <cstdio>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using ::testing::HasSubstr;

namespace {

// A copy of the real executable with pipes on its standard streams.
class RunningCopy {
 public:
  RunningCopy(const std::string& home, const std::vector<std::string>& extraArguments) {
    int in[2];
    int out[2];
    int err[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> argv{QUORVEL_EXECUTABLE, "--home", home};
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // The lock lives in TMPDIR, which must be private to this user: the test home is.
    std::vector<std::string> environment{"TMPDIR=" + home, "HOME=" + home, "TZ=UTC"};
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, QUORVEL_EXECUTABLE, &actions, nullptr, pointers.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    input_ = in[1];
    output_ = ::fdopen(out[0], "r");
    errors_ = err[0];
  }
  ~RunningCopy() {
    if (input_ >= 0) ::close(input_);
    if (output_) ::fclose(output_);
    if (errors_ >= 0) ::close(errors_);
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& line) { (void)!::write(input_, (line + "\n").data(), line.size() + 1); }
  void closeInput() {
    ::close(input_);
    input_ = -1;
  }
  // Blocks until the copy prints a line that contains `text`.
  bool waitForOutput(const std::string& text) {
    char buffer[4096];
    while (::fgets(buffer, sizeof buffer, output_)) {
      if (std::string(buffer).find(text) != std::string::npos) return true;
    }
    return false;
  }
  int waitForExit() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string readErrors() {
    std::string all;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(errors_, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(got));
    return all;
  }

 private:
  pid_t pid_ = 0;
  bool exited_ = false;
  int input_ = -1;
  FILE* output_ = nullptr;
  int errors_ = -1;
};

class ExecutableTest : public testsupport::WorldTest {};

TEST_F(ExecutableTest, SecondCopyBringsTheFirstForwardAndQuits) {
  RunningCopy first(home(), {});
  first.send("screens");
  ASSERT_TRUE(first.waitForOutput("display 1"));  // its loop runs, so it holds the lock

  RunningCopy second(home(), {});
  second.closeInput();
  EXPECT_EQ(second.waitForExit(), 0);
  EXPECT_THAT(second.readErrors(), HasSubstr("another copy holds the single-instance lock - quitting"));

  first.send("quit");
  EXPECT_EQ(first.waitForExit(), 0);
  const std::string firstErrors = first.readErrors();
  EXPECT_THAT(firstErrors, HasSubstr("brought to the front by another copy"));
  EXPECT_THAT(firstErrors, HasSubstr("LAUNCH pid"));
}

TEST_F(ExecutableTest, ScriptRunsCommandsAndWritesASnapshot) {
  const std::string script = writeFile("script.txt", "screens\nshot " + home() + "/desk.png\nquit\n");
  RunningCopy copy(home(), {"--script", script});
  EXPECT_TRUE(copy.waitForOutput("display 1"));
  EXPECT_EQ(copy.waitForExit(), 0);
  const std::string png = readFile(home() + "/desk.png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
