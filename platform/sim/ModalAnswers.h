#pragma once

#include "platform/OpenPanel.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Alert;
}

// What the simulated user answers in modal panels the program runs: the text typed into an
// alert's field, and the folder chosen in an open panel. Main thread only.
namespace sim::ModalAnswers {

// The next alert with a text field as its accessory gets this text before its button is chosen.
void queueAlertFieldText(std::string text);
// Called by the simulated alert before it answers.
void fillAlertField(const platform::Alert& alert);

// The next open panel answers with this path (none: the user cancels). Without an answer
// queued a panel is cancelled.
void queueOpenPanelAnswer(std::optional<std::string> path);
std::optional<std::string> takeOpenPanelAnswer();
std::vector<platform::OpenPanel>& shownOpenPanels();

void resetForTesting();

}  // namespace sim::ModalAnswers
