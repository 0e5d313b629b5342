#pragma once

#include "app/RawValue.h"

// Whether folder listings put folders or files first.
enum class FoldersDisplayMode { foldersFirst, filesFirst };

template <>
struct RawValues<FoldersDisplayMode> {
  static constexpr RawValueTable<FoldersDisplayMode, 2> cases{{
      {FoldersDisplayMode::foldersFirst, "foldersFirst"},
      {FoldersDisplayMode::filesFirst, "filesFirst"},
  }};
};
