#pragma once

#include "app/RawValue.h"

#include <array>
#include <string_view>

namespace usage {

// The AI providers the program knows. Claude and Codex have automatic readers; the others
// are kept as cards the user enters by hand.
enum class AIProvider { claude, codex, cursor, copilot, gemini, antigravity };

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

}  // namespace usage

template <>
struct RawValues<usage::AIProvider> {
  static constexpr RawValueTable<usage::AIProvider, 6> cases{{
      {usage::AIProvider::claude, "claude"},
      {usage::AIProvider::codex, "codex"},
      {usage::AIProvider::cursor, "cursor"},
      {usage::AIProvider::copilot, "copilot"},
      {usage::AIProvider::gemini, "gemini"},
      {usage::AIProvider::antigravity, "antigravity"},
  }};
};
