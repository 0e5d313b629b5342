/*
 * Walks a front-to-back window list by index, so an earlier entry counts as standing in front; a
 * list without the box gives none or false.
 */
#include "menu-bar/capture/AskBoxLogic.h"

#include <cmath>

namespace AskBoxLogic {
namespace {

bool usable(const platform::Rect& r) {
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

}  // namespace

std::optional<std::size_t> boxIndex(const std::vector<platform::WindowInfo>& windows) {
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].ownerName == kOwner) return i;
  }
  return std::nullopt;
}

bool covered(const std::vector<platform::WindowInfo>& windows) {
  bool normalInFront = false;
  for (const auto& window : windows) {
    // The box itself is skipped too when it is on another layer, and the answer is then false.
    if (window.layer != 0) continue;
    if (window.ownerName == kOwner) return normalInFront;
    normalInFront = true;
  }
  return false;
}

bool inFront(const std::vector<platform::WindowInfo>& windows) {
  const auto k = boxIndex(windows);
  if (!k) return false;
  const platform::WindowInfo& box = windows[*k];
  if (!usable(box.bounds)) return false;
  for (std::size_t i = 0; i < *k; ++i) {
    const platform::WindowInfo& other = windows[i];
    // Only finite bounds on the box's own layer can count as an overlap.
    if (other.layer != box.layer || !usable(other.bounds)) continue;
    if (other.bounds.intersects(box.bounds)) return false;
  }
  return true;
}

}  // namespace AskBoxLogic
