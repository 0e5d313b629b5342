#pragma once

#include "platform/SavePanel.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

// What the simulated save panels were shown and what they answer: every panel answers the
// path the driver set (with the proposed name appended when it names a folder), or cancels.
namespace SavePanelWorld {
struct Shown {
  platform::SavePanel panel;
  bool asSheet = false;
};
std::vector<Shown>& shown();
std::optional<std::string>& answer();
std::optional<std::string> respond(const platform::SavePanel& panel, bool asSheet);
}  // namespace SavePanelWorld

}  // namespace sim
