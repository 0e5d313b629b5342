#include "usage/ClaudeLiveProbe.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/posix/Process.h"
#include "tests/support/TestWorld.h"
#include "usage/ClaudeScreenLogic.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace usage;

namespace {

std::string fixture(const std::string& name) { return std::string(QUORVEL_TEST_FIXTURES) + "/" + name; }

// Sets environment variables for one test and puts the old values back after it.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// What the fake tool wrote about itself.
struct Record {
  pid_t pid = -1;
  std::vector<std::string> arguments;
  std::string folder;
  std::string size;
  std::map<std::string, std::string> environment;
  std::vector<std::string> answers;
};

Record readRecord(const std::string& path) {
  Record record;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    auto after = [&](const char* prefix) { return line.substr(std::string(prefix).size()); };
    if (line.starts_with("PID:")) record.pid = std::stoi(after("PID:"));
    if (line.starts_with("ARG:[") && line.ends_with("]")) record.arguments.push_back(line.substr(5, line.size() - 6));
    if (line.starts_with("CWD:")) record.folder = after("CWD:");
    if (line.starts_with("SIZE:")) record.size = after("SIZE:");
    if (line.starts_with("GOT:")) record.answers.push_back(after("GOT:"));
    if (line.starts_with("ENV:")) {
      const auto entry = after("ENV:");
      const auto equals = entry.find('=');
      if (equals != std::string::npos) record.environment[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
  }
  return record;
}

// Living processes whose process group is `group` (the tool and anything it started). A dead
// grandchild waits for the system's reaper, which is not ours to be, so it does not count.
std::vector<pid_t> livingInGroup(pid_t group) {
  std::vector<pid_t> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  while (dirent* entry = ::readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    pid_t processGroup = 0;
    fields >> state >> parent >> processGroup;
    if (processGroup == group && state != "Z") out.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
  }
  ::closedir(proc);
  return out;
}

// The tool was reaped by the probe (it is no child of ours any more), and what it started
// ends too: a process killed a moment ago may still be on its way out, so its exit is
// waited for, within a bound.
void expectNothingLeft(pid_t pid) {
  ASSERT_GT(pid, 0);
  errno = 0;
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  for (pid_t member : livingInGroup(pid)) {
    const int exitWatch = static_cast<int>(::syscall(SYS_pidfd_open, member, 0));
    if (exitWatch < 0) continue;
    pollfd waiter{exitWatch, POLLIN, 0};
    EXPECT_EQ(::poll(&waiter, 1, 2000), 1) << "still running: " << member;
    ::close(exitWatch);
  }
}

class ClaudeLiveProbeTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    recordPath = platform::Paths::join(home(), "record.txt");
    environment.set("FAKE_CLAUDE_RECORD", recordPath);
    environment.set("FAKE_SHELL_ANSWER", "");
    environment.set("FAKE_SHELL_RECORD", std::nullopt);
    ClaudeLiveProbe::forgetCachedBinaryForTesting();
    ClaudeLiveProbe::setLookupShellForTesting(fixture("fake-login-shell"));
    // The stand-in shell is asked for real: it is no login shell and answers at once.
    posix::setLoginShellAnswererForTesting({});
  }
  void TearDown() override {
    posix::setLoginShellAnswererForTesting({});
    ClaudeLiveProbe::setLookupShellForTesting(std::nullopt);
    ClaudeLiveProbe::forgetCachedBinaryForTesting();
    WorldTest::TearDown();
  }

  struct Run {
    std::optional<std::string> output;
    double seconds = 0;
    Record record;
  };

  Run probe(const std::string& mode, double timeout) {
    environment.set("FAKE_CLAUDE_MODE", mode);
    const auto began = std::chrono::steady_clock::now();
    Run run;
    run.output = ClaudeLiveProbe::captureUsage(fixture("fake-claude"), timeout);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    run.record = readRecord(recordPath);
    return run;
  }

  std::string probeFolder() const { return platform::Paths::join(home(), "Library/Application Support/Tarnfold/Probe"); }

  ScopedEnvironment environment;
  std::string recordPath;
};

TEST_F(ClaudeLiveProbeTest, ReadsACompletePanelAndStopsSoonAfterItsLastOutput) {
  environment.set("CLAUDE_CODE_OAUTH_TOKEN", "secret-token");
  environment.set("CLAUDECODE", "1");
  environment.set("CLAUDE_CODE_SESSION_ACCESS_TOKEN", "x");
  environment.set("CLAUDE_CONFIG_DIR", "/kept");
  environment.set("TERM", std::nullopt);
  writeFile(".claude.json", R"({"projects":{}})");

  const Run run = probe("panel", 10);
  ASSERT_TRUE(run.output);
  EXPECT_LT(run.seconds, 2.0);
  const auto reading = ClaudeScreenLogic::scrapeClaudeUsage(*run.output);
  EXPECT_EQ(reading.status, ClaudeProbeStatus::ok);
  EXPECT_EQ(reading.scrape.sessionPercent, 9);
  EXPECT_EQ(reading.scrape.weeklyAllPercent, 42);
  EXPECT_EQ(reading.scrape.weeklySonnetPercent, 3);
  EXPECT_EQ(reading.scrape.planLabel, "Max 20x");
  EXPECT_EQ(reading.scrape.sessionResets, "Resets 5pm (Europe/Berlin)");

  const std::vector<std::string> arguments{fixture("fake-claude"), "/usage", "--allowed-tools", "",
                                           "--settings", R"({"disableAllHooks":true})"};
  EXPECT_EQ(run.record.arguments, arguments);
  EXPECT_EQ(run.record.folder, platform::Files::resolvingSymlinks(probeFolder()));
  EXPECT_EQ(run.record.size, "50 200");
  EXPECT_EQ(run.record.environment.count("CLAUDE_CODE_OAUTH_TOKEN"), 0u);
  EXPECT_EQ(run.record.environment.count("CLAUDECODE"), 0u);
  EXPECT_EQ(run.record.environment.count("CLAUDE_CODE_SESSION_ACCESS_TOKEN"), 0u);
  EXPECT_EQ(run.record.environment.at("CLAUDE_CONFIG_DIR"), "/kept");
  EXPECT_EQ(run.record.environment.at("TERM"), "xterm-256color");
  expectNothingLeft(run.record.pid);
  // The tool's project, its working folder, was trusted before it started.
  EXPECT_EQ(readFile(platform::Paths::join(home(), ".claude.json")),
            "{\n  \"projects\": {\n    \"" + probeFolder() + "\": {\n      \"hasTrustDialogAccepted\": true\n    }\n  }\n}");
}

TEST_F(ClaudeLiveProbeTest, AnswersEachStartUpPromptExactlyOnce) {
  Run run = probe("trust", 10);
  ASSERT_TRUE(run.output);
  EXPECT_EQ(run.record.answers, (std::vector<std::string>{"trust", "enter"}));
  EXPECT_EQ(ClaudeScreenLogic::scrapeClaudeUsage(*run.output).status, ClaudeProbeStatus::ok);
  EXPECT_LT(run.seconds, 3.0);
  expectNothingLeft(run.record.pid);

  // Two prompts on one screen get one carriage return each, in the same pass.
  run = probe("trust-both", 10);
  ASSERT_TRUE(run.output);
  EXPECT_EQ(run.record.answers, (std::vector<std::string>{"first", "second"}));
  expectNothingLeft(run.record.pid);
}

TEST_F(ClaudeLiveProbeTest, KnownMessagesSettleTheRun) {
  const std::pair<const char*, ClaudeProbeStatus> cases[] = {
      {"login", ClaudeProbeStatus::needsLogin},
      {"subscription", ClaudeProbeStatus::subscriptionOnly},
      {"rate-limited", ClaudeProbeStatus::rateLimited},
  };
  for (const auto& [mode, status] : cases) {
    const Run run = probe(mode, 10);
    ASSERT_TRUE(run.output) << mode;
    EXPECT_EQ(ClaudeScreenLogic::scrapeClaudeUsage(*run.output).status, status) << mode;
    EXPECT_LT(run.seconds, 2.0) << mode;
    expectNothingLeft(run.record.pid);
  }
}

TEST_F(ClaudeLiveProbeTest, AnAnimationIsNeverJudgedAndRunsToTheDeadline) {
  const Run run = probe("animation", 0.8);
  ASSERT_TRUE(run.output);
  EXPECT_NE(run.output->find("Loading usage"), std::string::npos);
  EXPECT_GE(run.seconds, 0.8);
  EXPECT_LT(run.seconds, 0.8 + 1.0);
  expectNothingLeft(run.record.pid);
}

TEST_F(ClaudeLiveProbeTest, APanelThatClosedAfterItsFooterWasSeenNeverSettles) {
  const Run run = probe("refreshing", 1.0);
  ASSERT_TRUE(run.output);
  EXPECT_GE(run.seconds, 1.0);
  EXPECT_LT(run.seconds, 1.0 + 1.0);
  expectNothingLeft(run.record.pid);
}

TEST_F(ClaudeLiveProbeTest, PastTheJudgedSizeTheRunLastsUntilTheDeadline) {
  // Room for the 600 kB to cross the terminal on a busy machine (0.8 s once fell short).
  const Run run = probe("large", 3.0);
  ASSERT_TRUE(run.output);
  EXPECT_GT(run.output->size(), 600000u);
  EXPECT_GE(run.seconds, 3.0);
  expectNothingLeft(run.record.pid);
}

TEST_F(ClaudeLiveProbeTest, PastTheReadSizeReadingStopsAtOnce) {
  const Run run = probe("huge", 10);
  ASSERT_TRUE(run.output);
  EXPECT_GT(run.output->size(), 4000000u);
  EXPECT_LE(run.output->size(), 4000000u + 65536u);
  EXPECT_LT(run.seconds, 5.0);
  expectNothingLeft(run.record.pid);
}

TEST_F(ClaudeLiveProbeTest, AToolThatPrintsALotAndEndsLosesNothing) {
  // The terminal hangs up with output still in it; that output is read before the stop.
  const Run run = probe("large-exit", 10);
  ASSERT_TRUE(run.output);
  EXPECT_TRUE(run.output->ends_with("END-OF-OUTPUT")) << run.output->substr(run.output->size() - 40);
  EXPECT_LT(run.seconds, 3.0);
  expectNothingLeft(run.record.pid);
}

TEST_F(ClaudeLiveProbeTest, ToolsThatEndAtOnceOrIgnoreTheTerminateSignal) {
  Run run = probe("exit", 10);
  EXPECT_EQ(run.output, std::nullopt);
  EXPECT_LT(run.seconds, 1.0);
  expectNothingLeft(run.record.pid);

  // Ignoring the polite stop earns the hard one after the grace.
  run = probe("ignore-term", 10);
  ASSERT_TRUE(run.output);
  EXPECT_GE(run.seconds, 0.3 + 0.15);
  EXPECT_LT(run.seconds, 2.0);
  expectNothingLeft(run.record.pid);

  // A zero time-out starts the tool and stops it at once.
  run = probe("panel", 0);
  EXPECT_LT(run.seconds, 1.0);
  if (run.record.pid > 0) expectNothingLeft(run.record.pid);
}

TEST_F(ClaudeLiveProbeTest, NoToolMeansNoRunAndNoFolder) {
  EXPECT_EQ(ClaudeLiveProbe::captureUsage(std::string("/no/such/claude"), 5), std::nullopt);
  EXPECT_FALSE(platform::Files::exists(probeFolder()));
}

TEST_F(ClaudeLiveProbeTest, OverridesAreNeverRememberedButSearchedPathsAre) {
  const std::string fake = fixture("fake-claude");
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(fake), fake);
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::nullopt), std::nullopt);
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::string()), std::nullopt);

  const std::string installed = writeFile(".local/bin/claude", "#!/bin/sh\n");
  ::chmod(installed.c_str(), 0755);
  writeFile("not-executable", "x");
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(platform::Paths::join(home(), "not-executable")), installed);
  // Remembered for the life of the process, even once the file is gone.
  ASSERT_TRUE(platform::Files::remove(installed).has_value());
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::string("/no/such/claude")), installed);
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(fake), fake);
  // Starting the vanished tool fails in the child, which prints nothing.
  EXPECT_EQ(ClaudeLiveProbe::captureUsage(std::nullopt, 5), std::nullopt);
}

TEST_F(ClaudeLiveProbeTest, TheLoginShellIsAskedLast) {
  const std::string shellRecord = platform::Paths::join(home(), "shell.txt");
  environment.set("FAKE_SHELL_RECORD", shellRecord);
  const std::string elsewhere = writeFile("tools/claude", "#!/bin/sh\n");
  ::chmod(elsewhere.c_str(), 0755);

  const std::pair<std::string, std::optional<std::string>> answers[] = {
      {"", std::nullopt},
      {"claude", std::nullopt},                          // not an absolute path
      {"alias claude=/x/claude", std::nullopt},          // not a file
      {platform::Paths::join(home(), "tools"), std::nullopt},  // a folder
      {"  " + elsewhere + "  ", elsewhere},
  };
  for (const auto& [answer, expected] : answers) {
    environment.set("FAKE_SHELL_ANSWER", answer);
    EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::nullopt), expected) << answer;
  }
  EXPECT_EQ(readRecord(shellRecord).arguments, (std::vector<std::string>{"-lc", "command -v claude"}));
  // The answer is remembered.
  environment.set("FAKE_SHELL_ANSWER", "");
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::nullopt), elsewhere);
}

TEST_F(ClaudeLiveProbeTest, AShellThatFailedToAnswerIsNotAskedAgain) {
  int asks = 0;
  std::expected<std::string, std::string> answer;
  posix::setLoginShellAnswererForTesting([&](const std::string&, const std::string& command) {
    ++asks;
    EXPECT_EQ(command, "command -v claude");
    return answer;
  });
  // An answer without a path is asked for again: the tool may have been installed since.
  answer = "";
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::nullopt), std::nullopt);
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::nullopt), std::nullopt);
  EXPECT_EQ(asks, 2);

  const std::string elsewhere = writeFile("tools/claude", "#!/bin/sh\n");
  ::chmod(elsewhere.c_str(), 0755);
  answer = std::unexpected("no answer within 4 s; stopped");
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::nullopt), std::nullopt);
  answer = elsewhere;
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::nullopt), std::nullopt);
  EXPECT_EQ(asks, 3);

  // The usual install places are still looked at.
  const std::string installed = writeFile(".local/bin/claude", "#!/bin/sh\n");
  ::chmod(installed.c_str(), 0755);
  EXPECT_EQ(ClaudeLiveProbe::locateBinary(std::nullopt), installed);
  EXPECT_EQ(asks, 3);
}

TEST_F(ClaudeLiveProbeTest, UnreadScreensAreKeptOnlyWhileDiagnosticsAreOn) {
  const std::string folder = platform::Paths::join(platform::Paths::diagnosticsFolder(), "usage-unread");
  ClaudeLiveProbe::keepUnreadScreen("screen 0");
  EXPECT_FALSE(platform::Files::exists(folder));

  writeFile("Library/Logs/Quorvel-diag/ON", "");
  for (int i = 1; i <= 4; ++i) {
    ClaudeLiveProbe::keepUnreadScreen("\x1b[2Jscreen " + std::to_string(i));
    driver.advance(1.0);
  }
  auto names = platform::Files::listFolder(folder);
  ASSERT_TRUE(names.has_value());
  std::sort(names->begin(), names->end());
  ASSERT_EQ(names->size(), 3u);
  EXPECT_EQ(readFile(platform::Paths::join(folder, names->front())), "\x1b[2Jscreen 2");
  EXPECT_EQ(readFile(platform::Paths::join(folder, names->back())), "\x1b[2Jscreen 4");
  for (const auto& name : *names) EXPECT_TRUE(name.ends_with(".raw") && name.size() == 19) << name;
}

class ClaudeTrustTest : public testsupport::WorldTest {
 protected:
  std::string settingsPath() const { return platform::Paths::join(home(), ".claude.json"); }
  std::string folder = "/Users/me/Library/Application Support/Tarnfold/Probe";

  static struct stat info(const std::string& path) {
    struct stat out {};
    ::lstat(path.c_str(), &out);
    return out;
  }
};

TEST_F(ClaudeTrustTest, AnAbsentFileIsNeverCreated) {
  ClaudeLiveProbe::ensureTrust(folder);
  EXPECT_FALSE(platform::Files::exists(settingsPath()));
}

TEST_F(ClaudeTrustTest, FilesItCannotSafelyEditAreLeftAlone) {
  const std::string cases[] = {
      R"({"projects":[1,2]})",
      R"({"projects":{"/Users/me/Library/Application Support/Tarnfold/Probe":"yes"}})",
      R"({"projects":{"/Users/me/Library/Application Support/Tarnfold/Probe":{"hasTrustDialogAccepted":true}}})",
      "[1,2,3]",
      "not json",
      "{\"name\":\"\xff\"}",
      // Nesting this deep crashed the parse and the dump; it is not ours to repair.
      R"({"projects":{}, "deep":)" + std::string(20000, '[') + std::string(20000, ']') + "}",
      R"({"projects":{}, "deep":)" + std::string(257, '[') + std::string(257, ']') + "}",
  };
  for (const auto& text : cases) {
    writeFile(".claude.json", text);
    const auto before = info(settingsPath());
    ClaudeLiveProbe::ensureTrust(folder);
    EXPECT_EQ(readFile(settingsPath()), text);
    EXPECT_EQ(info(settingsPath()).st_ino, before.st_ino) << text;
  }
}

// Only a regular file is read: a FIFO there used to hang the write for ever, and a device
// to abort it.
TEST_F(ClaudeTrustTest, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
  ASSERT_EQ(::mkfifo(settingsPath().c_str(), 0600), 0);
  ClaudeLiveProbe::ensureTrust(folder);
  EXPECT_TRUE(S_ISFIFO(info(settingsPath()).st_mode));
  ASSERT_EQ(::unlink(settingsPath().c_str()), 0);

  ASSERT_EQ(::symlink("/dev/zero", settingsPath().c_str()), 0);
  ClaudeLiveProbe::ensureTrust(folder);
  EXPECT_TRUE(S_ISLNK(info(settingsPath()).st_mode));
  EXPECT_EQ(platform::Files::resolvingSymlinks(settingsPath()), "/dev/zero");
}

TEST_F(ClaudeTrustTest, SetsTheEntryAndKeepsEverythingElse) {
  const std::string original = R"({
  "numStartups": 18446744073709551615,
  "smallest": -9223372036854775808,
  "userID": "abc",
  "ratio": 0.1,
  "projects": {
    "/other": {"hasTrustDialogAccepted": false, "allowedTools": []},
    "/Users/me/Library/Application Support/Tarnfold/Probe": {"hasTrustDialogAccepted": false, "lastCost": 9007199254740993}
  },
  "zeta": {"nested": [1, 2.5, null, "ü"]}
})";
  writeFile(".claude.json", original);
  ::chmod(settingsPath().c_str(), 0640);
  ClaudeLiveProbe::ensureTrust(folder);

  const std::string written = readFile(settingsPath());
  const std::string expected = R"({
  "numStartups": 18446744073709551615,
  "smallest": -9223372036854775808,
  "userID": "abc",
  "ratio": 0.1,
  "projects": {
    "/other": {
      "hasTrustDialogAccepted": false,
      "allowedTools": []
    },
    "/Users/me/Library/Application Support/Tarnfold/Probe": {
      "hasTrustDialogAccepted": true,
      "lastCost": 9007199254740993
    }
  },
  "zeta": {
    "nested": [
      1,
      2.5,
      null,
      "ü"
    ]
  }
})";
  EXPECT_EQ(written, expected);
  EXPECT_EQ(info(settingsPath()).st_mode & 07777, 0640u);

  // Already true now: the file is not written again.
  const auto before = info(settingsPath());
  ClaudeLiveProbe::ensureTrust(folder);
  EXPECT_EQ(info(settingsPath()).st_ino, before.st_ino);
}

TEST_F(ClaudeTrustTest, ALinkStaysALinkAndTheFileKeepsItsOwner) {
  const std::string target = writeFile("dotfiles/claude.json", R"({"theme":"dark"})");
  ASSERT_EQ(::symlink(target.c_str(), settingsPath().c_str()), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
  }
  ClaudeLiveProbe::ensureTrust(folder);

  EXPECT_TRUE(S_ISLNK(info(settingsPath()).st_mode));
  EXPECT_EQ(readFile(target),
            "{\n  \"theme\": \"dark\",\n  \"projects\": {\n    \"/Users/me/Library/Application Support/Tarnfold/Probe\": {\n"
            "      \"hasTrustDialogAccepted\": true\n    }\n  }\n}");
  if (::geteuid() == 0) {
    EXPECT_EQ(info(target).st_uid, 4321u);
    EXPECT_EQ(info(target).st_gid, 4322u);
  }
  // No temporary file is left beside it.
  auto names = platform::Files::listFolder(platform::Files::parentFolder(target));
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names, std::vector<std::string>{"claude.json"});
}

}  // namespace
