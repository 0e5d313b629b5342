#pragma once

#include "platform/TextEditingLogic.h"

#include <memory>
#include <string>

namespace platform {

class Menu;
class MenuItem;

// The application's main menu: the menu bar's menus while the program is a regular
// application, and the key equivalents they hold whenever it is active. Main thread only.
namespace MainMenu {
void set(std::unique_ptr<Menu> menu);
Menu* current();

// An item whose target is the first responder, as the system's Edit items are: choosing it
// sends `command` to the key window's first responder.
std::unique_ptr<MenuItem> firstResponderItem(std::string title, TextEditingLogic::Command command, std::string key);
// The system's automatic enabling of those items in `menu`: each is enabled while the key
// window's first responder takes its command and can do it now, and off otherwise (no key
// window, a first responder that edits no text). A key equivalent of an item that is off goes
// on to the first responder as a key. Call it when the menu needs updating.
void enableFirstResponderItems(Menu& menu);
}  // namespace MainMenu

}  // namespace platform
