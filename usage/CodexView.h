#pragma once

#include "platform/Time.h"
#include "usage/CodexUsage.h"
#include "usage/CodexWindow.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace usage {

// One display-ready Codex reading. Codex's own primary and secondary order is kept; whoever
// needs the five-hour or weekly window finds it by its length.
struct CodexView {
  int primaryPercent = 0;
  std::optional<platform::Date> primaryResetAt;
  int primaryWindowMinutes = 0;
  int secondaryPercent = 0;
  std::optional<platform::Date> secondaryResetAt;
  int secondaryWindowMinutes = 0;
  std::optional<std::string> planType;
  std::optional<platform::Date> asOf;
  // Banked limit resets last reported by the live endpoint; the tracker fills it.
  std::optional<std::int64_t> resetsAvailable;

  friend bool operator==(const CodexView&, const CodexView&) = default;

  // Percents rounded half away from zero; the limit's id and name are not carried.
  static CodexView fromCodexUsage(const CodexUsage& usage);

  // The two windows, primary first.
  std::array<CodexWindow, 2> windows() const {
    return {CodexWindow{primaryWindowMinutes, primaryPercent, primaryResetAt},
            CodexWindow{secondaryWindowMinutes, secondaryPercent, secondaryResetAt}};
  }
};

}  // namespace usage
