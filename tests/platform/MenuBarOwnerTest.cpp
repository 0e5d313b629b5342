// Who owns the menu bar, and the titles the simulated bar draws for the owner.

#include "platform/Canvas.h"
#include "platform/MainMenu.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::ActivationPolicy;
namespace SharedApplication = platform::SharedApplication;
namespace Workspace = platform::Workspace;

class MenuBarOwnerTest : public testsupport::WorldTest {
 protected:
  void TearDown() override {
    platform::MainMenu::set(nullptr);
    SharedApplication::setActivationPolicy(ActivationPolicy::regular);
    WorldTest::TearDown();
  }

  static pid_t own() { return platform::ProcessInfo::processIdentifier(); }
  static std::vector<std::string> titles() { return sim::BarWorld::menuTitles(sim::Desktop::shared()); }
  static std::optional<pid_t> owner() {
    const auto app = Workspace::menuBarOwningApplication();
    return app ? std::optional(app->processIdentifier) : std::nullopt;
  }

  // The program's main menu: its application menu and an Edit menu.
  static void installMainMenu() {
    auto appMenu = std::make_unique<platform::Menu>("Quorvel");
    appMenu->addItem("About Quorvel");
    auto edit = std::make_unique<platform::Menu>("Edit");
    edit->addItem("Undo");
    edit->addItem("Copy");
    auto menu = std::make_unique<platform::Menu>("Main Menu");
    menu->addItem("Quorvel").setSubmenu(std::move(appMenu));
    menu->addItem("Edit").setSubmenu(std::move(edit));
    platform::MainMenu::set(std::move(menu));
  }
};

// An agent or an accessory application in front never takes the bar: the regular application
// before it keeps it, until that one quits.
TEST_F(MenuBarOwnerTest, OnlyARegularApplicationInFrontTakesTheBar) {
  installMainMenu();
  const pid_t editor = driver.launchApp("com.example.editor", "Editor");
  const pid_t helper = driver.launchApp("com.example.helper", "Helper", {sim::BundleRole::agent});
  const pid_t sketch = driver.launchApp("com.example.sketch", "Sketch", {sim::BundleRole::ordinary, {"Canvas", "Layers"}});
  const std::vector<std::string> editorTitles{"Editor", "File", "Edit", "View", "Window", "Help"};
  const std::vector<std::string> ownTitles{"Quorvel", "Edit"};
  const std::vector<std::string> finder{"Finder", "File", "Edit", "View", "Window", "Help"};

  const struct Step {
    const char* what;
    std::function<void()> act;
    std::optional<pid_t> owner;
    std::vector<std::string> titles;
  } steps[] = {
      {"nothing in front", [] {}, std::nullopt, finder},
      {"an ordinary application comes forward", [&] { driver.activateApp(editor); }, editor, editorTitles},
      {"an agent comes forward", [&] { driver.activateApp(helper); }, editor, editorTitles},
      {"the program as an accessory comes forward",
       [&] {
         SharedApplication::setActivationPolicy(ActivationPolicy::accessory);
         driver.activateApp(own());
       },
       editor, editorTitles},
      {"the program turns regular while in front",
       [] { SharedApplication::setActivationPolicy(ActivationPolicy::regular); }, own(), ownTitles},
      {"the system's ask box comes up", [] { sim::showAskBox(); }, own(), ownTitles},
      {"an application with menus of its own comes forward", [&] { driver.activateApp(sketch); }, sketch,
       {"Sketch", "Canvas", "Layers"}},
      {"an agent comes forward again", [&] { driver.activateApp(helper); }, sketch, {"Sketch", "Canvas", "Layers"}},
      {"the owner quits behind it", [&] { driver.quitApp(sketch); }, std::nullopt, finder},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(owner(), step.owner);
    EXPECT_EQ(titles(), step.titles);
  }
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, helper) << "the agent is in front all the same";
}

// A click on one of the program's titles opens that menu of its main menu under the title, with
// the title marked while it tracks.
TEST_F(MenuBarOwnerTest, AClickOnTheProgramsTitleOpensItsMenuUnderIt) {
  installMainMenu();
  driver.activateApp(own());
  ASSERT_EQ(titles(), (std::vector<std::string>{"Quorvel", "Edit"}));

  // The titles start 38 pt in, after the system menu, each 20 pt past the one before.
  const double nameWidth = std::ceil(platform::Canvas::measureText("Quorvel", {13, platform::FontWeight::bold}).width);
  const double editLeft = 38 + nameWidth + 20;
  struct Seen {
    std::string title;
    std::vector<std::string> items;
    std::optional<std::size_t> marked;
    platform::Rect frame;
  };
  std::optional<Seen> seen;
  platform::MainQueue::asyncAfter(0.1, [&] {
    platform::Menu* menu = platform::Menu::trackingMenu();
    ASSERT_NE(menu, nullptr);
    Seen now{menu->title(), {}, sim::Desktop::shared().bar().openMenuTitle(), {}};
    for (std::size_t i = 0; i < menu->numberOfItems(); ++i) now.items.push_back(menu->item(i)->title());
    if (menu->window()) now.frame = menu->window()->frame();
    seen = now;
    menu->cancelTracking();
  });
  driver.postClick(platform::Point{editLeft + 5, 12});
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->title, "Edit");
  EXPECT_EQ(seen->items, (std::vector<std::string>{"Undo", "Copy"}));
  EXPECT_EQ(seen->marked, 1u);
  // Its top-left corner at the title's left end, on the bar's lower edge (900 − 24 in AppKit space).
  EXPECT_EQ(seen->frame.minX(), editLeft);
  EXPECT_EQ(seen->frame.maxY(), 876);
  EXPECT_EQ(sim::Desktop::shared().bar().openMenuTitle(), std::nullopt);

  // Another application's bar is not the program's to open.
  driver.activateApp(driver.launchApp("com.example.editor", "Editor"));
  bool opened = false;
  platform::MainQueue::asyncAfter(0.1, [&] {
    if (platform::Menu* menu = platform::Menu::trackingMenu()) {
      opened = true;
      menu->cancelTracking();
    }
  });
  driver.postClick(platform::Point{editLeft + 5, 12});
  driver.advance(0.2);
  EXPECT_FALSE(opened);
}

}  // namespace
