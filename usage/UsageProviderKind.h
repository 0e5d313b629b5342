#pragma once

#include "app/RawValue.h"

#include <string_view>

namespace usage {

// The three providers with automatic readings. The raw value identifies a provider
// everywhere: its settings keys "settings.<raw>.*", its badge headline and its card group.
enum class UsageProviderKind { claude, codex, copilot };

// The title that heads the provider's group of cards.
constexpr std::string_view upperCaseTitle(UsageProviderKind kind) {
  switch (kind) {
    case UsageProviderKind::claude: return "CLAUDE";
    case UsageProviderKind::codex: return "CODEX";
    case UsageProviderKind::copilot: return "COPILOT";
  }
  return {};
}

}  // namespace usage

template <>
struct RawValues<usage::UsageProviderKind> {
  static constexpr RawValueTable<usage::UsageProviderKind, 3> cases{{
      {usage::UsageProviderKind::claude, "claude"},
      {usage::UsageProviderKind::codex, "codex"},
      {usage::UsageProviderKind::copilot, "copilot"},
  }};
};
