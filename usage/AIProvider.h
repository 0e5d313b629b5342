#pragma once

#include "app/RawValue.h"

#include <array>
#include <string_view>

// The AI providers the program knows. Claude and Codex have automatic readers; the others
// are kept as cards the user enters by hand.
enum class AIProvider { claude, codex, cursor, copilot, gemini, antigravity };

template <>
struct RawValues<AIProvider> {
  static constexpr RawValueTable<AIProvider, 6> cases{{
      {AIProvider::claude, "claude"},
      {AIProvider::codex, "codex"},
      {AIProvider::cursor, "cursor"},
      {AIProvider::copilot, "copilot"},
      {AIProvider::gemini, "gemini"},
      {AIProvider::antigravity, "antigravity"},
  }};
};

// The name the provider lists show.
constexpr std::string_view displayName(AIProvider provider) {
  switch (provider) {
    case AIProvider::claude: return "Claude";
    case AIProvider::codex: return "Codex";
    case AIProvider::cursor: return "Cursor";
    case AIProvider::copilot: return "GitHub Copilot";
    case AIProvider::gemini: return "Gemini";
    case AIProvider::antigravity: return "Antigravity";
  }
  return {};
}

// Every provider without an automatic reader of its own, in case order.
inline constexpr std::array<AIProvider, 4> kUnavailableProviders = {AIProvider::cursor, AIProvider::copilot,
                                                                   AIProvider::gemini, AIProvider::antigravity};
