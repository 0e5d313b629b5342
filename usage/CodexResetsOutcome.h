#pragma once

#include <cstdint>
#include <variant>

namespace usage {

// What one live Codex call says about the banked limit resets.
struct CodexResetsOutcome {
  // The answer held this many.
  struct Count {
    std::int64_t value = 0;
    friend bool operator==(const Count&, const Count&) = default;
  };
  // Nothing to show: no sign-in, a refused sign-in, or a good answer without a count.
  struct Cleared {
    friend bool operator==(const Cleared&, const Cleared&) = default;
  };
  // The call failed otherwise; whatever was shown stays.
  struct Unavailable {
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };

  std::variant<Count, Cleared, Unavailable> kind = Cleared{};

  static CodexResetsOutcome count(std::int64_t n) { return {Count{n}}; }
  static CodexResetsOutcome cleared() { return {Cleared{}}; }
  static CodexResetsOutcome unavailable() { return {Unavailable{}}; }

  friend bool operator==(const CodexResetsOutcome&, const CodexResetsOutcome&) = default;
};

}  // namespace usage
