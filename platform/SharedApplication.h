#pragma once

#include <functional>
#include <sys/types.h>
#include <vector>

namespace platform {

class Window;

enum class ActivationPolicy { regular, accessory, prohibited };

// The process-wide application object: activation policy, activation and termination.
namespace SharedApplication {
void setActivationPolicy(ActivationPolicy policy);
ActivationPolicy activationPolicy();
void activateIgnoringOtherApps();
// Asks to become the active application, cooperatively: the system may decline, and does
// while another application is in front that has not yielded activation to this one (a
// non-activating panel still takes the keyboard then). Nothing happens when already active.
void activate();
// Gives up being the active application.
void deactivate();
// Lets the application with `pid` take activation from this one when it next asks for it.
void yieldActivation(pid_t pid);
// The normal termination path: the executable installs what ends the process; until one
// is installed (tests), a request is only recorded.
void terminate();
void setTerminationHandler(std::function<void()> handler);

// Posted on the in-process notification centre when the program becomes or stops being the
// active application.
inline constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActive";
inline constexpr const char* kDidResignActiveNotification = "ApplicationDidResignActive";
bool isActive();
// The window that takes the keyboard, the main window, and the window of a modal session.
Window* keyWindow();
Window* mainWindow();
Window* modalWindow();
// The program's windows front to back, as the window server orders them.
std::vector<Window*> orderedWindows();
// Shows the window and runs the loop until `stopModal`; answers the code given to it.
int runModal(Window& window);
// What `runModal` answers when a termination ended the modal loop.
inline constexpr int kModalAbortResponse = -1001;
void stopModal(int response);
}  // namespace SharedApplication

}  // namespace platform
