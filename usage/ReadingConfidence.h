#pragma once

#include "app/RawValue.h"

namespace usage {

// How far a reading can be trusted.
enum class ReadingConfidence { live, estimated, manual, stale };

}  // namespace usage

template <>
struct RawValues<usage::ReadingConfidence> {
  static constexpr RawValueTable<usage::ReadingConfidence, 4> cases{{
      {usage::ReadingConfidence::live, "live"},
      {usage::ReadingConfidence::estimated, "estimated"},
      {usage::ReadingConfidence::manual, "manual"},
      {usage::ReadingConfidence::stale, "stale"},
  }};
};
