#include "platform/MainMenu.h"

#include "platform/Menu.h"

namespace platform {
namespace {
std::unique_ptr<Menu>& installed() {
  static std::unique_ptr<Menu> menu;
  return menu;
}
}  // namespace

void MainMenu::set(std::unique_ptr<Menu> menu) { installed() = std::move(menu); }

Menu* MainMenu::current() { return installed().get(); }

}  // namespace platform
