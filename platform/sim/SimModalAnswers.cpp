#include "platform/Alert.h"
#include "platform/MainQueue.h"
#include "platform/OpenPanel.h"
#include "platform/TextField.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ModalAnswers.h"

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

void fillAlertField(const platform::Alert& alert) {
  auto* field = dynamic_cast<platform::TextField*>(alert.accessoryView.get());
  if (!field || fieldTexts().empty()) return;
  field->setStringValue(fieldTexts().front());
  fieldTexts().pop_front();
}

void queueOpenPanelAnswer(std::optional<std::string> path) { panelAnswers().push_back(std::move(path)); }

std::optional<std::string> takeOpenPanelAnswer() {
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

namespace platform {

std::optional<std::vector<std::string>> OpenPanel::runModal() const {
  sim::Desktop::shared().record("open panel " + message);
  sim::ModalAnswers::shownOpenPanels().push_back(*this);
  auto answer = sim::ModalAnswers::takeOpenPanelAnswer();
  if (!answer) return std::nullopt;
  return std::vector<std::string>{*answer};
}

}  // namespace platform

namespace platform {

void OpenPanel::beginSheetModal(Window&, std::function<void(std::optional<std::vector<std::string>>)> completion) const {
  sim::Desktop::shared().record("sheet open panel " + message);
  sim::ModalAnswers::shownOpenPanels().push_back(*this);
  auto answer = sim::ModalAnswers::takeOpenPanelAnswer();
  std::optional<std::vector<std::string>> chosen;
  if (answer) chosen = std::vector<std::string>{*answer};
  MainQueue::async([completion = std::move(completion), chosen = std::move(chosen)] {
    if (completion) completion(chosen);
  });
}

}  // namespace platform
