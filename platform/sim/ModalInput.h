#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class Window;
}

namespace sim {

class ModalWindow;

// Which of the program's windows take the user's clicks while the system runs a modal window
// or hangs a sheet: a window with a sheet on it takes none; while a modal window runs, only it,
// the windows it holds and the menus above every window do. Main thread only.
namespace ModalInput {
bool windowTakesMouse(std::uint32_t windowNumber);

// The sheets that hang now; each is kept alive here until it finishes.
void attachSheet(platform::Window& parent, std::unique_ptr<ModalWindow> sheet);
std::unique_ptr<ModalWindow> takeSheet(const ModalWindow& sheet);
void detachSheet(const ModalWindow& sheet);
ModalWindow* sheetOf(const platform::Window& parent);
// Drops every sheet, with the world.
void reset();
}  // namespace ModalInput

}  // namespace sim
