#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// Which displays a window of the front application fills at the menu bar's layers.
namespace DodiRerScreenFillerLogic {

struct Window {
  std::int32_t pid = 0;
  int layer = 0;
  double alpha = 1;
  platform::Rect bounds;
  friend bool operator==(const Window&, const Window&) = default;
};

struct Display {
  std::uint32_t id = 0;
  platform::Rect frame;
};

[[nodiscard]] std::set<std::uint32_t> coveredDisplays(const std::vector<Window>& windows,
                                                      const std::vector<Display>& displays,
                                                      std::optional<std::int32_t> frontPID, std::int32_t ownPID);

}  // namespace DodiRerScreenFillerLogic
