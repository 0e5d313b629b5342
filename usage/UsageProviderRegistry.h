#pragma once

#include "usage/NormalizedUsageReading.h"

#include <optional>

namespace usage {

struct ClaudeView;
struct CodexView;

// The tracker's assistant views as provider-neutral readings. Claude leads with the five-hour
// session and falls back to the week; Codex leads with the week and falls back to its
// shortest window.
namespace UsageProviderRegistry {

[[nodiscard]] std::optional<NormalizedUsageReading> claudeTerminalReading(const std::optional<ClaudeView>& view, bool enabled,
                                                                          platform::Date now);
[[nodiscard]] std::optional<NormalizedUsageReading> codexTerminalReading(const std::optional<CodexView>& view, bool enabled);

}  // namespace UsageProviderRegistry
}  // namespace usage
