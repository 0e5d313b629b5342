#include "usage/UsageProviderRegistry.h"

#include "usage/ClaudeResetMath.h"
#include "usage/ClaudeView.h"
#include "usage/CodexMath.h"
#include "usage/CodexView.h"

#include <algorithm>

namespace usage {

std::optional<NormalizedUsageReading> UsageProviderRegistry::claudeTerminalReading(const std::optional<ClaudeView>& view,
                                                                                   bool enabled, platform::Date now) {
  if (!enabled || !view) return std::nullopt;
  NormalizedUsageReading reading;
  reading.providerID = "claude";
  reading.providerName = "Claude";
  reading.sourceType = UsageSourceType::terminalLog;
  reading.capturedAt = view->capturedAt;
  if (view->headlinePercent) {
    reading.usedPercent = view->headlinePercent;
    reading.resetAt = view->sessionResetAt;
  } else {
    reading.usedPercent = view->weeklyAllPercent;
    if (view->weeklyResets) reading.resetAt = ClaudeResetMath::claudeWeeklyResetDate(*view->weeklyResets, view->capturedAt.value_or(now));
  }
  if (const auto& tokens = view->sessionTokens; tokens && *tokens != TokenBreakdown{}) {
    reading.inputTokens = tokens->input;
    reading.outputTokens = tokens->output;
    reading.cacheReadTokens = tokens->cacheRead;
    reading.cacheWriteTokens = tokens->cacheCreation;
  }
  reading.planLabel = view->planLabel;
  reading.confidence = view->source == ClaudeSource::estimated ? ReadingConfidence::estimated : ReadingConfidence::live;
  return reading;
}

std::optional<NormalizedUsageReading> UsageProviderRegistry::codexTerminalReading(const std::optional<CodexView>& view,
                                                                                  bool enabled) {
  constexpr int kWeekMinutes = 10080;
  if (!enabled || !view) return std::nullopt;
  const auto both = view->windows();
  const auto windows = CodexMath::codexPresentWindows({both.begin(), both.end()});
  auto leading = std::find_if(windows.begin(), windows.end(), [](const CodexWindow& w) { return w.windowMinutes == kWeekMinutes; });
  if (leading == windows.end()) leading = windows.begin();
  NormalizedUsageReading reading;
  reading.providerID = "codex";
  reading.providerName = "Codex";
  reading.sourceType = UsageSourceType::terminalLog;
  reading.capturedAt = view->asOf;
  if (leading != windows.end()) {
    reading.usedPercent = leading->percent;
    reading.resetAt = leading->resetAt ? leading->resetAt : view->primaryResetAt;
  } else {
    reading.usedPercent = view->primaryPercent;
    reading.resetAt = view->primaryResetAt;
  }
  reading.planLabel = view->planType;
  reading.confidence = ReadingConfidence::live;
  return reading;
}

}  // namespace usage
