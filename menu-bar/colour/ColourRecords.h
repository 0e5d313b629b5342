#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/cover/DisplayID.h"
#include "platform/Time.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cover {

// A bar under a main display; written "3/1".
struct BarKey {
  DisplayID screen = 0;
  DisplayID main = 0;
  [[nodiscard]] std::string text() const;
  // The keys' texts in ascending string order (so 10/1 before 2/1), separated by blanks.
  [[nodiscard]] static std::string listed(const std::vector<BarKey>& keys);
  friend auto operator<=>(const BarKey&, const BarKey&) = default;
};

// A display whose bar was repainted for its shading: since when, and in which colour.
struct ShadingRepaint {
  std::optional<platform::Date> appeared;
  DodiRerBarMeasure::RGB colour;
};

// The display a click made the active bar, until the window server says so too.
struct PredictedBar {
  DisplayID id = 0;
  platform::Date until = 0;
};

}  // namespace cover
