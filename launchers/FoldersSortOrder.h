/*
 * Names the three sort orders and pairs each with its string through the RawValues template.
 */
#pragma once

#include "app/RawValue.h"

// How the folder listings order their entries.
enum class FoldersSortOrder { name, dateModified, size };

template <>
struct RawValues<FoldersSortOrder> {
  // The count must grow along with the enum and the list.
  static constexpr RawValueTable<FoldersSortOrder, 3> cases{{
      {FoldersSortOrder::name, "name"},
      {FoldersSortOrder::dateModified, "dateModified"},
      {FoldersSortOrder::size, "size"},
  }};
};
