/*
 * Decides, without any terminal input or output, when the probe's read loop answers a prompt,
 * judges the screen or gives up, and which shell is asked for the tool; the caller keeps the state
 * between calls.
 */
#include "usage/ClaudeProbeLogic.h"

#include <cmath>

namespace usage {

std::string_view ClaudeProbeLogic::promptWindow(std::string_view output) {
  // The cut may split a UTF-8 character, so the caller repairs the window before searching it.
  return output.size() > kPromptWindowBytes ? output.substr(output.size() - kPromptWindowBytes) : output;
}

std::vector<std::string_view> ClaudeProbeLogic::promptsToAnswer(std::string_view screen, AnsweredPrompts& answered) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < kPrompts.size(); ++i) {
    // An answered prompt can stay in the window for many chunks; without its flag each would send
    // another Return.
    if (answered[i] || screen.find(kPrompts[i]) == std::string_view::npos) continue;
    answered[i] = true;
    out.push_back(kPrompts[i]);
  }
  return out;
}

ClaudeProbeLogic::Step ClaudeProbeLogic::nextStep(bool pending, double now, double lastOutput, std::size_t outputBytes) {
  // Once judged, a screen is not judged again until new output sets `pending`.
  if (!pending || now - lastOutput < kQuietSeconds) return Step::keepReading;
  return outputBytes > kLargestJudgedBytes ? Step::tooLarge : Step::judge;
}

double ClaudeProbeLogic::deadline(double start, double timeout) {
  // NaN counts as no time at all: the deadline has already passed.
  if (std::isnan(timeout)) return start;
  return start + timeout;
}

std::optional<std::string> ClaudeProbeLogic::lookupShell(const std::optional<std::string>& injected,
                                                         const std::optional<std::string>& loginShell,
                                                         const std::function<bool(const std::string&)>& isExecutable) {
  // An injected shell that cannot be run gives none, not a fallback.
  if (injected && !injected->empty()) return isExecutable(*injected) ? injected : std::nullopt;
  for (const auto& candidate : {std::optional<std::string>("/bin/zsh"), loginShell, std::optional<std::string>("/bin/sh")}) {
    if (candidate && !candidate->empty() && isExecutable(*candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace usage
