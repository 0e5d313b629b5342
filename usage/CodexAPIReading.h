#pragma once

#include "usage/CodexResetsOutcome.h"
#include "usage/CodexUsage.h"

#include <optional>

namespace usage {

// The result of one live Codex call: the windows when the answer held them, and the resets.
struct CodexAPIReading {
  std::optional<CodexUsage> usage;
  CodexResetsOutcome resets;

  friend bool operator==(const CodexAPIReading&, const CodexAPIReading&) = default;
};

}  // namespace usage
