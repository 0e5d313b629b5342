#include "usage/ClaudeProbeLogic.h"

#include "usage/ClaudeLiveProbe.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace usage;
namespace Logic = usage::ClaudeProbeLogic;

namespace {

TEST(ClaudeProbeLogic, EachPromptIsAnsweredOnceInTableOrder) {
  Logic::AnsweredPrompts answered{};
  EXPECT_EQ(Logic::promptsToAnswer("Do you trust the files in this folder?", answered),
            std::vector<std::string_view>{"Do you trust"});
  EXPECT_EQ(Logic::promptsToAnswer("Do you trust… Press Enter to continue", answered),
            std::vector<std::string_view>{"Press Enter"});
  EXPECT_TRUE(Logic::promptsToAnswer("Do you trust? Press Enter", answered).empty());

  Logic::AnsweredPrompts fresh{};
  EXPECT_EQ(Logic::promptsToAnswer("Ready to code · Do you trust · Yes, I trust", fresh),
            (std::vector<std::string_view>{"Yes, I trust", "Do you trust", "Ready to code"}));
  Logic::AnsweredPrompts other{};
  EXPECT_TRUE(Logic::promptsToAnswer("do you trust · press enter", other).empty());
}

TEST(ClaudeProbeLogic, PromptsAreLookedForInTheLastBytesOnly) {
  const std::string output = "Press Enter" + std::string(Logic::kPromptWindowBytes, 'x');
  EXPECT_EQ(Logic::promptWindow(output).size(), Logic::kPromptWindowBytes);
  Logic::AnsweredPrompts answered{};
  EXPECT_TRUE(Logic::promptsToAnswer(Logic::promptWindow(output), answered).empty());
  EXPECT_EQ(Logic::promptWindow("short"), "short");
}

TEST(ClaudeProbeLogic, JudgesOnlyAfterAQuietSpellAndBelowTheSizeLimit) {
  using Step = Logic::Step;
  struct Case {
    bool pending;
    double now;
    std::size_t bytes;
    Step step;
  };
  const Case cases[] = {
      {false, 10.0, 100, Step::keepReading},
      {true, 10.29, 100, Step::keepReading},
      {true, 10.3, 100, Step::judge},
      {true, 11.0, 512000, Step::judge},
      {true, 11.0, 512001, Step::tooLarge},
      {true, 10.1, 600000, Step::keepReading},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Logic::nextStep(c.pending, c.now, 10.0, c.bytes), c.step) << c.now << " " << c.bytes;
  }
  EXPECT_EQ(Logic::deadline(5, 20), 25);
  EXPECT_EQ(Logic::deadline(5, std::nan("")), 5);
  EXPECT_EQ(Logic::deadline(5, -1), 4);
}

TEST(ClaudeProbeLogic, LookupShellFallsBackFromZshToTheLoginShellToSh) {
  auto only = [](std::set<std::string> present) {
    return [present](const std::string& path) { return present.count(path) > 0; };
  };
  const std::optional<std::string> bash = "/bin/bash";
  EXPECT_EQ(Logic::lookupShell(std::nullopt, bash, only({"/bin/zsh", "/bin/bash", "/bin/sh"})), "/bin/zsh");
  EXPECT_EQ(Logic::lookupShell(std::nullopt, bash, only({"/bin/bash", "/bin/sh"})), "/bin/bash");
  EXPECT_EQ(Logic::lookupShell(std::nullopt, std::nullopt, only({"/bin/bash", "/bin/sh"})), "/bin/sh");
  EXPECT_EQ(Logic::lookupShell(std::nullopt, "/usr/sbin/nologin", only({"/bin/sh"})), "/bin/sh");
  EXPECT_EQ(Logic::lookupShell(std::nullopt, bash, only({})), std::nullopt);
  EXPECT_EQ(Logic::lookupShell("/my/shell", bash, only({"/my/shell", "/bin/zsh"})), "/my/shell");
  // An injected shell that cannot run is not replaced by another.
  EXPECT_EQ(Logic::lookupShell("/my/shell", bash, only({"/bin/zsh"})), std::nullopt);
}

TEST(ClaudeProbeEnvironment, DropsClaudeCodesOwnVariablesAndAddsATerminalType) {
  const std::map<std::string, std::string> given{
      {"CLAUDE_CODE_OAUTH_TOKEN", "secret"},
      {"CLAUDECODE", "1"},
      {"CLAUDE_PID", "42"},
      {"CLAUDE_EFFORT", "high"},
      {"CLAUDE_CODE_CHILD_SESSION", "1"},
      {"CLAUDE_CODE_ENTRYPOINT", "cli"},
      {"CLAUDE_CODE_EXECPATH", "/x"},
      {"CLAUDE_CODE_SSE_PORT", "1234"},
      {"CLAUDE_CODE_SESSION_ID", "abc"},
      {"CLAUDE_CODE_MESSAGING_SOCKET", "/tmp/s"},
      {"CLAUDE_CODE_USE_BEDROCK", "1"},
      {"CLAUDE_CONFIG_DIR", "/cfg"},
      {"HOME", "/home/me"},
  };
  const auto filtered = ClaudeLiveProbe::claudeUsageProbeEnvironment(given);
  const std::map<std::string, std::string> expected{
      {"CLAUDE_CODE_USE_BEDROCK", "1"},
      {"CLAUDE_CONFIG_DIR", "/cfg"},
      {"HOME", "/home/me"},
      {"TERM", "xterm-256color"},
  };
  EXPECT_EQ(filtered, expected);
  EXPECT_EQ(ClaudeLiveProbe::claudeUsageProbeEnvironment({{"TERM", "dumb"}}).at("TERM"), "dumb");
  EXPECT_EQ(ClaudeLiveProbe::claudeUsageProbeEnvironment({{"TERM", ""}}).at("TERM"), "");
}

}  // namespace
