#pragma once

#include "platform/OpenPanel.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Alert;
}

// What the simulated user answers in modal panels the program runs: the text typed into an
// alert's field, and the file or folder chosen in an open panel (the alert's button itself
// is queued on the desktop). Main thread only.
namespace sim::ModalAnswers {

// The next alert with a text field as its accessory gets this text typed into the field
// before its button is pressed.
void queueAlertFieldText(std::string text);
// Taken when such an alert shows; none for another alert or when nothing is queued.
std::optional<std::string> takeAlertFieldText(const platform::Alert& alert);

// The next open panel answers with this path (none: the user cancels): the simulated user
// walks to it and presses the panel's button. Without an answer queued a panel in a test
// is cancelled, and one in the executable waits for the person.
void queueOpenPanelAnswer(std::optional<std::string> path);
bool panelAnswerQueued();
std::optional<std::string> takeOpenPanelAnswer();
std::vector<platform::OpenPanel>& shownOpenPanels();

void resetForTesting();

}  // namespace sim::ModalAnswers
