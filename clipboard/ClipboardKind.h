#pragma once

#include "app/RawValue.h"

// What one clipboard history entry holds; stored by its raw value.
enum class ClipboardKind { text, image, files };

template <>
struct RawValues<ClipboardKind> {
  static constexpr RawValueTable<ClipboardKind, 3> cases{{
      {ClipboardKind::text, "text"},
      {ClipboardKind::image, "image"},
      {ClipboardKind::files, "files"},
  }};
};
