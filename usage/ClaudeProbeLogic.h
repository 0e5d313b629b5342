#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace usage {

// The decisions of one live probe run, apart from the terminal they steer: which start-up
// prompts to answer, when to judge the screen, and which shell says where the tool is.
namespace ClaudeProbeLogic {

// Answered with one carriage return each, at most once per run, in this order.
inline constexpr std::array<std::string_view, 5> kPrompts{"Yes, I trust", "Do you trust", "Press Enter",
                                                          "ctrl+t to disable", "Ready to code"};
using AnsweredPrompts = std::array<bool, kPrompts.size()>;

inline constexpr int kTerminalRows = 50;
inline constexpr int kTerminalColumns = 200;
inline constexpr double kPollSeconds = 0.05;
inline constexpr std::size_t kReadBytes = 65536;
inline constexpr std::size_t kPromptWindowBytes = 65536;
inline constexpr double kQuietSeconds = 0.3;
inline constexpr std::size_t kLargestJudgedBytes = 512000;
inline constexpr std::size_t kLargestReadBytes = 4000000;
inline constexpr double kGraceSeconds = 0.15;
inline constexpr double kReapSeconds = 2.0;

// The last bytes of the output, where prompts are looked for.
[[nodiscard]] std::string_view promptWindow(std::string_view output);

// The prompts `screen` shows that were not answered yet, in table order; marks them answered.
[[nodiscard]] std::vector<std::string_view> promptsToAnswer(std::string_view screen, AnsweredPrompts& answered);

enum class Step {
  keepReading,  // nothing new, or the output is still moving
  judge,        // quiet long enough: ask whether the screen is complete
  tooLarge,     // quiet, but past the size that is judged; read on without judging
};
// Times are seconds on one clock; `pending` says output arrived since the last judgement.
[[nodiscard]] Step nextStep(bool pending, double now, double lastOutput, std::size_t outputBytes);

// The deadline of a run; a time-out that is not a number counts as zero.
[[nodiscard]] double deadline(double start, double timeout);

// The shell asked "command -v claude": the injected one, else /bin/zsh, else the user's
// login shell, else /bin/sh, each only when it can be executed.
[[nodiscard]] std::optional<std::string> lookupShell(const std::optional<std::string>& injected,
                                                     const std::optional<std::string>& loginShell,
                                                     const std::function<bool(const std::string&)>& isExecutable);

}  // namespace ClaudeProbeLogic
}  // namespace usage
