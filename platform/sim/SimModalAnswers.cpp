/*
 * Lets tests script the answers to modal panels and connects the open panel to its simulated
 * window. Answers and alert texts wait in first-in, first-out queues, and a panel takes one answer
 * as it shows. Both ways of showing a panel record it on the desktop, keep a copy in
 * shownOpenPanels and pass the queued answer, if there is one, to ModalUser. The lists are
 * process-wide, so they last until resetForTesting empties them.
 */
#include "platform/Alert.h"
#include "platform/MainQueue.h"
#include "platform/OpenPanel.h"
#include "platform/TextField.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ModalAnswers.h"
#include "platform/sim/ModalUser.h"
#include "platform/sim/SimFilePanelWindow.h"

#include <deque>

namespace sim::ModalAnswers {
namespace {

std::deque<std::string>& fieldTexts() {
  static std::deque<std::string> texts;
  return texts;
}

std::deque<std::optional<std::string>>& panelAnswers() {
  static std::deque<std::optional<std::string>> answers;
  return answers;
}

}  // namespace

void queueAlertFieldText(std::string text) { fieldTexts().push_back(std::move(text)); }

std::optional<std::string> takeAlertFieldText(const platform::Alert& alert) {
  // An alert without a text field takes nothing, and the queued text waits for a later alert that
  // has one.
  if (!dynamic_cast<platform::TextField*>(alert.accessoryView.get()) || fieldTexts().empty()) return std::nullopt;
  std::string text = std::move(fieldTexts().front());
  fieldTexts().pop_front();
  return text;
}

void queueOpenPanelAnswer(std::optional<std::string> path) { panelAnswers().push_back(std::move(path)); }

bool panelAnswerQueued() { return !panelAnswers().empty(); }

std::optional<std::string> takeOpenPanelAnswer() {
  // No answer queued and a queued cancel both come back empty; panelAnswerQueued, asked
  // beforehand, tells them apart.
  if (panelAnswers().empty()) return std::nullopt;
  auto answer = std::move(panelAnswers().front());
  panelAnswers().pop_front();
  return answer;
}

std::vector<platform::OpenPanel>& shownOpenPanels() {
  static std::vector<platform::OpenPanel> panels;
  return panels;
}

void resetForTesting() {
  fieldTexts().clear();
  panelAnswers().clear();
  shownOpenPanels().clear();
}

}  // namespace sim::ModalAnswers

namespace sim {
namespace {

FilePanelOptions openPanelOptions(const platform::OpenPanel& panel) {
  FilePanelOptions options;
  options.canChooseFiles = panel.canChooseFiles;
  options.canChooseDirectories = panel.canChooseDirectories;
  options.allowsMultipleSelection = panel.allowsMultipleSelection;
  options.prompt = panel.prompt;
  options.message = panel.message;
  return options;
}

// The answer queued for the next panel, taken as it shows (none inside: it cancels).
std::optional<std::optional<std::string>> presetOpenPanelAnswer() {
  // The outer optional is filled even when the answer inside is empty, so a queued cancel stays
  // distinct from having no preset.
  if (ModalAnswers::panelAnswerQueued()) return ModalAnswers::takeOpenPanelAnswer();
  return std::nullopt;
}

}  // namespace
}  // namespace sim

namespace platform {

std::optional<std::vector<std::string>> OpenPanel::runModal() const {
  sim::Desktop::shared().record("open panel " + message);
  sim::ModalAnswers::shownOpenPanels().push_back(*this);
  sim::FilePanelWindow window(sim::openPanelOptions(*this));
  // Has to come before runModal, which does not return until the panel has finished.
  sim::ModalUser::filePanelShown(window, sim::presetOpenPanelAnswer());
  if (window.runModal() != sim::FilePanelWindow::kChosen) return std::nullopt;
  return window.chosen();
}

void OpenPanel::beginSheetModal(Window& window, std::function<void(std::optional<std::vector<std::string>>)> completion) const {
  sim::Desktop::shared().record("sheet open panel " + message);
  sim::ModalAnswers::shownOpenPanels().push_back(*this);
  auto sheet = std::make_unique<sim::FilePanelWindow>(sim::openPanelOptions(*this));
  // Taken before the sheet is moved away, for use after beginSheet has passed on its ownership.
  sim::FilePanelWindow& shown = *sheet;
  const WeakRef<Window> panel = &shown;
  sim::ModalWindow::beginSheet(std::move(sheet), window, [panel, completion = std::move(completion)](int response) {
    auto* finished = dynamic_cast<sim::FilePanelWindow*>(panel.get());
    std::optional<std::vector<std::string>> chosen;
    // Every response but kChosen, and a panel already gone, reaches the completion as no choice.
    if (finished && response == sim::FilePanelWindow::kChosen) chosen = finished->chosen();
    if (completion) completion(std::move(chosen));
  });
  sim::ModalUser::filePanelShown(shown, sim::presetOpenPanelAnswer());
}

}  // namespace platform
