#pragma once

#include <optional>
#include <string_view>

// Where the app folders stand relative to the applications in the Apps menu and panel. The
// order of the cases is the order the settings offer them in.
enum class FolderPlacement { top, bottom, alpha };

constexpr std::string_view folderPlacementRawValue(FolderPlacement placement) {
  switch (placement) {
    case FolderPlacement::top:
      return "top";
    case FolderPlacement::bottom:
      return "bottom";
    case FolderPlacement::alpha:
      return "alpha";
  }
  return "top";
}

constexpr std::optional<FolderPlacement> folderPlacementFromRawValue(std::string_view text) {
  for (const auto placement : {FolderPlacement::top, FolderPlacement::bottom, FolderPlacement::alpha}) {
    if (folderPlacementRawValue(placement) == text) return placement;
  }
  return std::nullopt;
}
