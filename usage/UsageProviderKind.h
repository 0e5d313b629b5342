#pragma once

#include "app/RawValue.h"

#include <string_view>

// The three providers with automatic readings. The raw value identifies a provider
// everywhere: its settings keys "settings.<raw>.*", its badge headline and its card group.
enum class UsageProviderKind { claude, codex, copilot };

template <>
struct RawValues<UsageProviderKind> {
  static constexpr RawValueTable<UsageProviderKind, 3> cases{{
      {UsageProviderKind::claude, "claude"},
      {UsageProviderKind::codex, "codex"},
      {UsageProviderKind::copilot, "copilot"},
  }};
};

// The title that heads the provider's group of cards.
constexpr std::string_view upperCaseTitle(UsageProviderKind kind) {
  switch (kind) {
    case UsageProviderKind::claude: return "CLAUDE";
    case UsageProviderKind::codex: return "CODEX";
    case UsageProviderKind::copilot: return "COPILOT";
  }
  return {};
}
