#pragma once

#include <memory>

namespace platform {

class Menu;

// The application's main menu: the menu bar's menus while the program is a regular
// application, and the key equivalents they hold whenever it is active. Main thread only.
namespace MainMenu {
void set(std::unique_ptr<Menu> menu);
Menu* current();
}  // namespace MainMenu

}  // namespace platform
