/*
 * Shows the simulated save panel, either modally or as a sheet, and passes on the path it ends
 * with. Both ways build the window from the same options, log the showing through shownNow, and
 * give that answer to ModalUser, which acts on the panel. A response other than kChosen, or an
 * empty choice, comes out as no path.
 */
#include "platform/MainQueue.h"
#include "platform/SavePanel.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ModalUser.h"
#include "platform/sim/SavePanelWorld.h"
#include "platform/sim/SimFilePanelWindow.h"

#include <utility>

namespace sim {

std::vector<SavePanelWorld::Shown>& SavePanelWorld::shown() {
  static std::vector<Shown> panels;
  return panels;
}

std::optional<std::string>& SavePanelWorld::answer() {
  static std::optional<std::string> path;
  return path;
}

FilePanelOptions SavePanelWorld::optionsFor(const platform::SavePanel& panel) {
  FilePanelOptions options;
  options.saving = true;
  options.prompt = "Save";
  options.message = panel.title;
  options.name = panel.nameFieldStringValue;
  options.canCreateDirectories = panel.canCreateDirectories;
  options.allowedContentTypes = panel.allowedContentTypes;
  return options;
}

// The outer optional tells whether there is an answer, the inner one what it is: a set path gives
// both, a cancel gives an outer value holding nothing, and an empty outer value leaves the panel
// unanswered.
std::optional<std::optional<std::string>> SavePanelWorld::shownNow(const platform::SavePanel& panel, bool asSheet) {
  shown().push_back({panel, asSheet});
  Desktop::shared().record("save panel " + panel.title + ": " + panel.nameFieldStringValue);
  // The path the driver set answers every panel; without one a test's user cancels.
  if (answer()) return answer();
  return ModalUser::answersUnasked() ? std::optional<std::optional<std::string>>(std::nullopt) : std::nullopt;
}

}  // namespace sim

namespace platform {

std::optional<std::string> SavePanel::runModal() const {
  sim::FilePanelWindow window(sim::SavePanelWorld::optionsFor(*this));
  sim::ModalUser::filePanelShown(window, sim::SavePanelWorld::shownNow(*this, false));
  if (window.runModal() != sim::FilePanelWindow::kChosen || window.chosen().empty()) return std::nullopt;
  return window.chosen().front();
}

void SavePanel::beginSheetModal(Window& window, std::function<void(std::optional<std::string>)> completion) const {
  auto sheet = std::make_unique<sim::FilePanelWindow>(sim::SavePanelWorld::optionsFor(*this));
  // Taken before the pointer is moved away; moving a unique_ptr leaves the panel itself at the
  // same address.
  sim::FilePanelWindow& shown = *sheet;
  // The completion holds the panel weakly, so one that is gone by then yields no path instead of a
  // dangling pointer.
  const WeakRef<Window> panel = &shown;
  sim::ModalWindow::beginSheet(std::move(sheet), window, [panel, completion = std::move(completion)](int response) {
    auto* finished = dynamic_cast<sim::FilePanelWindow*>(panel.get());
    std::optional<std::string> chosen;
    if (finished && response == sim::FilePanelWindow::kChosen && !finished->chosen().empty()) {
      chosen = finished->chosen().front();
    }
    if (completion) completion(std::move(chosen));
  });
  sim::ModalUser::filePanelShown(shown, sim::SavePanelWorld::shownNow(*this, true));
}

}  // namespace platform
