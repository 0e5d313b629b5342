#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sim {

class AlertWindow;
class FilePanelWindow;
class ModalWindow;

// The simulated user in front of the desktop's modal windows. When an alert or a file panel
// shows, the pre-set answer queued for it (Desktop::queueAlertAnswer, ModalAnswers) is taken
// at once, in the order the windows show; the user then acts on a later turn of the main
// queue, once the window is the one in front: types into it and presses its button through
// the window's own click path. In a test (virtual time) a window without a pre-set answer is
// answered too, as it always was: an alert by its first button, a file panel by Cancel. In the
// executable (real time) such a window waits for the person at the console. Main thread only.
namespace ModalUser {

// Whether the simulated user answers a window that has no pre-set answer.
bool answersUnasked();
void alertShown(AlertWindow& window);
// A file panel with the pre-set answer taken for it: a path the user walks to and chooses (an
// open panel) or saves as (a save panel; a folder ending in "/" keeps the proposed name), or
// none, which cancels. Without one the panel waits for the person, or is cancelled in a test.
void filePanelShown(FilePanelWindow& window, std::optional<std::optional<std::string>> preset);
// Runs `act` once `window` is the modal window in front (a modal window or sheet shown over
// it waits its turn); nothing when the window finished first.
void whenInFront(ModalWindow& window, std::function<void(ModalWindow&)> act);

}  // namespace ModalUser

}  // namespace sim
