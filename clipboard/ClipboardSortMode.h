#pragma once

#include "app/RawValue.h"

// How the clipboard history is ordered for display.
enum class ClipboardSortMode { recency, firstCopy, frequency };

template <>
struct RawValues<ClipboardSortMode> {
  static constexpr RawValueTable<ClipboardSortMode, 3> cases{{
      {ClipboardSortMode::recency, "recency"},
      {ClipboardSortMode::firstCopy, "firstCopy"},
      {ClipboardSortMode::frequency, "frequency"},
  }};
};
