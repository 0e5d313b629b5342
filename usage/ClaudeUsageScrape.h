#pragma once

#include <optional>
#include <string>

namespace usage {

// One reading of Claude Code's usage screen. Percents are used shares, 0 to 100.
struct ClaudeUsageScrape {
  std::optional<int> sessionPercent;
  std::optional<int> weeklyAllPercent;
  std::optional<int> weeklyOpusPercent;
  std::optional<int> weeklySonnetPercent;
  std::optional<int> weeklyFablePercent;
  // The screen lines that say when the session and the week reset, as printed.
  std::optional<std::string> sessionResets;
  std::optional<std::string> weeklyResets;
  // "Ultra", "Max 20x", "Max 5x", "Max" or "Pro".
  std::optional<std::string> planLabel;

  friend bool operator==(const ClaudeUsageScrape&, const ClaudeUsageScrape&) = default;
};

// The footer the usage panel shows while it is open.
inline constexpr const char* claudeUsagePanelFooter = "Esc to cancel";

}  // namespace usage
