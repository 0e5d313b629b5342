#include "platform/MainMenu.h"

#include "platform/Menu.h"
#include "platform/SharedApplication.h"
#include "platform/TextEditingResponder.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace platform {
namespace {

std::unique_ptr<Menu>& installed() {
  static std::unique_ptr<Menu> menu;
  return menu;
}

TextEditingResponder* editingResponder() {
  Window* key = SharedApplication::keyWindow();
  View* responder = key ? key->firstResponder() : nullptr;
  return dynamic_cast<TextEditingResponder*>(responder);
}

// The command a first-responder item sends, kept as the item's represented object.
struct FirstResponderCommand {
  TextEditingLogic::Command command;
};

}  // namespace

void MainMenu::set(std::unique_ptr<Menu> menu) { installed() = std::move(menu); }

Menu* MainMenu::current() { return installed().get(); }

std::unique_ptr<MenuItem> MainMenu::firstResponderItem(std::string title, TextEditingLogic::Command command, std::string key) {
  auto item = std::make_unique<MenuItem>(
      std::move(title),
      [command](MenuItem&) {
        if (TextEditingResponder* responder = editingResponder()) (void)responder->performEditCommand(command);
      },
      std::move(key));
  item->setRepresentedObject(FirstResponderCommand{command});
  return item;
}

void MainMenu::enableFirstResponderItems(Menu& menu) {
  const TextEditingResponder* responder = editingResponder();
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    MenuItem* item = menu.item(i);
    const auto* sent = item ? std::any_cast<FirstResponderCommand>(&item->representedObject()) : nullptr;
    if (sent) item->setEnabled(responder && responder->validateEditCommand(sent->command));
  }
}

}  // namespace platform
