#include "launch/AppMenuActions.h"

#include "platform/MainMenu.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"

namespace {

using EditCommand = platform::TextEditingLogic::Command;

}  // namespace

void AppMenuActions::openAbout(platform::MenuItem&) {
  if (about) about();
}

void AppMenuActions::openSettings(platform::MenuItem&) {
  if (settings) settings();
}

void AppMenuActions::quit(platform::MenuItem&) { platform::SharedApplication::terminate(); }

bool AppMenuActions::validateMenuItem(const platform::MenuItem&) const {
  return platform::SharedApplication::activationPolicy() == platform::ActivationPolicy::regular;
}

void AppMenuActions::menuNeedsUpdate(platform::Menu& menu) {
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    platform::MenuItem* item = menu.item(i);
    if (item && item->tag() == kOwnItemTag) item->setEnabled(validateMenuItem(*item));
  }
  platform::MainMenu::enableFirstResponderItems(menu);
}

std::unique_ptr<platform::Menu> AppMenuActions::makeMainMenu() {
  auto own = [this](const char* title, void (AppMenuActions::*method)(platform::MenuItem&), const char* key) {
    auto item = std::make_unique<platform::MenuItem>(
        title, [this, method](platform::MenuItem& sender) { (this->*method)(sender); }, key);
    item->setTag(kOwnItemTag);
    return item;
  };
  auto appMenu = std::make_unique<platform::Menu>("Quorvel");
  appMenu->setDelegate(this);
  appMenu->addItem(own("About Quorvel", &AppMenuActions::openAbout, ""));
  appMenu->addItem(platform::MenuItem::separator());
  appMenu->addItem(own("Settings…", &AppMenuActions::openSettings, ","));
  appMenu->addItem(platform::MenuItem::separator());
  appMenu->addItem(own("Quit Quorvel", &AppMenuActions::quit, "q"));
  platform::MenuItem& close = appMenu->addItem(
      "Close",
      [](platform::MenuItem&) {
        // As a click on the close button: a key window without one (a keyboard panel) stays.
        platform::Window* key = platform::SharedApplication::keyWindow();
        if (key && (key->styleMask() & platform::WindowStyle::closable) != 0) key->close();
      },
      "w");
  close.setHidden(true);
  close.setAllowsKeyEquivalentWhenHidden(true);

  // Sent to the key window's first responder, and enabled while it can do them.
  auto editMenu = std::make_unique<platform::Menu>("Edit");
  editMenu->setDelegate(this);
  const auto edit = [](const char* title, EditCommand command, const char* key) {
    return platform::MainMenu::firstResponderItem(title, command, key);
  };
  editMenu->addItem(edit("Undo", EditCommand::undo, "z"));
  editMenu->addItem(edit("Redo", EditCommand::redo, "Z"));
  editMenu->addItem(platform::MenuItem::separator());
  editMenu->addItem(edit("Cut", EditCommand::cut, "x"));
  editMenu->addItem(edit("Copy", EditCommand::copy, "c"));
  editMenu->addItem(edit("Paste", EditCommand::paste, "v"));
  editMenu->addItem(edit("Select All", EditCommand::selectAll, "a"));

  auto menu = std::make_unique<platform::Menu>("Main Menu");
  menu->addItem("Quorvel").setSubmenu(std::move(appMenu));
  menu->addItem("Edit").setSubmenu(std::move(editMenu));
  return menu;
}
