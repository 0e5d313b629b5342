#pragma once

#include "usage/ClaudeProbeStatus.h"
#include "usage/ClaudeUsageScrape.h"

#include <string>
#include <string_view>
#include <vector>

namespace usage {

// Reads what Claude Code's usage command printed: replays the raw terminal output onto a
// character grid as a simple terminal would, then finds the panel's labels on the screen.
namespace ClaudeScreenLogic {

// The screen lines after replaying `text` (UTF-8; broken bytes count as U+FFFD) on a grid
// of `rows` by `cols` cells. Nothing scrolls and lines never wrap. Trailing spaces and
// trailing empty lines are dropped.
[[nodiscard]] std::vector<std::string> renderGrid(std::string_view text, int cols, int rows);

struct ScrapeResult {
  ClaudeUsageScrape scrape;
  ClaudeProbeStatus status = ClaudeProbeStatus::parseFailed;
};
[[nodiscard]] ScrapeResult scrapeClaudeUsage(std::string_view text);

struct Judgement {
  bool settled = false;
  bool footerShown = false;
};
// Whether the output so far is a complete usage screen. Once a judgement saw the footer
// (`footerSeen`), a screen without it is never complete.
[[nodiscard]] Judgement claudeUsageJudge(std::string_view text, bool footerSeen);

// The grid both the scrape and the judge render on.
inline constexpr int kScreenRows = 80;
inline constexpr int kScreenColumns = 200;

}  // namespace ClaudeScreenLogic
}  // namespace usage
