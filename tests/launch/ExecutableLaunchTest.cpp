#include "tests/support/TestWorld.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct ScriptRun {
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs the real executable on a script in the test home, with a lock folder of its own.
class ExecutableLaunchTest : public testsupport::WorldTest {
 protected:
  ScriptRun runScript(const std::string& commands, std::vector<std::string> extra = {}) {
    const std::string script = writeFile("script.txt", commands);
    const std::string out = home() + "/out.txt";
    const std::string err = home() + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv{QUORVEL_EXECUTABLE, "--home", home(), "--script", script};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::vector<char*> pointers;
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    std::vector<std::string> environment{"TMPDIR=" + home(), "HOME=" + home(), "TZ=UTC"};
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ScriptRun run;
    const int spawned = ::posix_spawn(&pid, QUORVEL_EXECUTABLE, &actions, nullptr, pointers.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = readFile(out);
    run.errors = readFile(err);
    return run;
  }
};

TEST_F(ExecutableLaunchTest, StartsTheDefaultFeaturesInTheirPlacesAndARestartIsQuiet) {
  const ScriptRun first = runScript("wait 0.5\nbar\nlog\nquit\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_THAT(first.errors, HasSubstr("LAUNCH pid"));
  // Right to left: notes, clipboard, mail, apps, folders.
  const auto notes = first.output.find("Tarnfold.notes");
  const auto clipboard = first.output.find("Tarnfold.clipboard");
  const auto mail = first.output.find("Tarnfold.gmail");
  const auto apps = first.output.find("Tarnfold.apps");
  const auto folders = first.output.find("Tarnfold.folders");
  ASSERT_NE(folders, std::string::npos) << first.output;
  EXPECT_LT(notes, clipboard);
  EXPECT_LT(clipboard, mail);
  EXPECT_LT(mail, apps);
  EXPECT_LT(apps, folders);
  // The first launch walks the user through the welcome window.
  EXPECT_THAT(first.output, HasSubstr("activation policy regular"));

  const ScriptRun second = runScript("wait 0.5\nlog\nquit\n", {"--restart-after-quit"});
  EXPECT_EQ(second.status, 0);
  EXPECT_THAT(second.errors, HasSubstr(" --restart-after-quit"));
  EXPECT_THAT(second.output, Not(HasSubstr("activation policy regular")));
}

TEST_F(ExecutableLaunchTest, ReopenShowsTheSettingsWindowInAPicture) {
  // The first launch shows the welcome; the next one has no window until it is opened again.
  EXPECT_EQ(runScript("wait 0.3\nquit\n").status, 0);
  const std::string picture = home() + "/settings.png";
  const ScriptRun run = runScript("wait 0.3\nlog\nreopen\nshot " + picture + "\nlog\nquit\n");
  EXPECT_EQ(run.status, 0);
  const auto reopened = run.output.find("activation policy regular");
  ASSERT_NE(reopened, std::string::npos) << run.output;
  EXPECT_GT(reopened, run.output.find("wrote " + picture));
  const std::string png = readFile(picture);
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
