#pragma once

#include "platform/SavePanel.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct FilePanelOptions;

// What the simulated save panels were shown and what they answer: the simulated user saves
// every panel as the path the driver set (with the proposed name kept when it names a folder
// ending in "/"); without one a test's user cancels and the executable's panel waits for
// the person.
namespace SavePanelWorld {
struct Shown {
  platform::SavePanel panel;
  bool asSheet = false;
};
std::vector<Shown>& shown();
std::optional<std::string>& answer();
// Notes the panel shown; answers the pre-set answer for it, as ModalUser::filePanelShown takes it.
std::optional<std::optional<std::string>> shownNow(const platform::SavePanel& panel, bool asSheet);
FilePanelOptions optionsFor(const platform::SavePanel& panel);
}  // namespace SavePanelWorld

}  // namespace sim
