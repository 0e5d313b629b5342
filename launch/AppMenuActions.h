#pragma once

#include "platform/Menu.h"

#include <functional>
#include <memory>

// The target of the application menu's own items, and the builder of the main menu. Its
// items work only while a window has made the program a regular application.
class AppMenuActions : public platform::MenuDelegate {
 public:
  // Marks the items whose target this is.
  static constexpr int kOwnItemTag = 0x7166;

  AppMenuActions(std::function<void()> about, std::function<void()> settings)
      : about(std::move(about)), settings(std::move(settings)) {}

  const std::function<void()> about;
  const std::function<void()> settings;

  void openAbout(platform::MenuItem& sender);
  void openSettings(platform::MenuItem& sender);
  void quit(platform::MenuItem& sender);
  bool validateMenuItem(const platform::MenuItem& item) const;

  // The application menu and the Edit menu; the hidden Close item keeps its key equivalent.
  std::unique_ptr<platform::Menu> makeMainMenu();

  // Before the menu opens or looks for a key equivalent: validates the own items, and turns
  // each Edit item on while the first responder can do it.
  void menuNeedsUpdate(platform::Menu& menu) override;
};
