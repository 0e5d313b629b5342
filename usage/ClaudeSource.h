#pragma once

#include "app/RawValue.h"

namespace usage {

// Whether a Claude reading came from Claude Code's own usage screen or from the local logs.
enum class ClaudeSource { live, estimated };

}  // namespace usage

template <>
struct RawValues<usage::ClaudeSource> {
  static constexpr RawValueTable<usage::ClaudeSource, 2> cases{{
      {usage::ClaudeSource::live, "live"},
      {usage::ClaudeSource::estimated, "estimated"},
  }};
};
