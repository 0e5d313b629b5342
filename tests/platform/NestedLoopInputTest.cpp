#include "platform/MainMenu.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/PopUpButton.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A pop-up of three sizes near the top-left of the display: its body spans global y 19 to 40.
class NestedLoopInputTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    panel = std::make_unique<Panel>(Rect::make(0, 800, 300, 100), WindowStyle::borderless);
    popUp = &panel->contentView()->addSubview(std::make_unique<PopUpButton>(std::vector<std::string>{"Small", "Medium", "Large"}));
    popUp->setFrameOrigin(Point{150, 60});
    panel->orderFront();
    driver.activateApp(ProcessInfo::processIdentifier());
  }

  // The middle of a tracking menu's row, in global space (top-left, y down).
  Point rowOfTrackingMenu(std::size_t index) {
    Menu* menu = Menu::trackingMenu();
    if (!menu || !menu->window()) return {};
    const Rect frame = menu->window()->frame();
    const Rect row = menu->rectOfItem(index);
    const double primary = driver.desktop().displays().front().frame.height();
    return Point{frame.minX() + 30, primary - (frame.maxY() - row.midY())};
  }

  std::unique_ptr<Panel> panel;
  PopUpButton* popUp = nullptr;
};

// What the console does: the next command is a main-queue item posted while the click that
// opened the menu has not returned; it must run inside the menu's loop and reach the menu.
TEST_F(NestedLoopInputTest, APopUpOpenedByALeftClickTakesThePickThatFollows) {
  struct Case {
    std::string how;
    std::function<void()> pick;
  };
  const std::vector<Case> cases = {
      {"a click on the row", [this] { driver.postClick(rowOfTrackingMenu(2)); }},
      {"keys", [this] {
         // The menu opens on the selected item, unlit; two steps down light "Large".
         driver.postKey(KeyCode::downArrow);
         driver.postKey(KeyCode::downArrow);
         driver.postKey(KeyCode::downArrow);
         driver.postKey(KeyCode::returnKey, "\r");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    popUp->selectItem(0);
    bool ranInsideTheMenu = false;
    MainQueue::async([&] {
      ranInsideTheMenu = Menu::trackingMenu() != nullptr;
      c.pick();
    });
    const double before = RunLoop::main().uptime();
    driver.postClick(Point{160, 30});
    EXPECT_TRUE(ranInsideTheMenu);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Large");
    EXPECT_EQ(Menu::trackingMenu(), nullptr);
    EXPECT_LT(RunLoop::main().uptime() - before, 1.0) << "the pick, not the menu's time limit, closed it";
  }
}

// Whoever waits for a task to end hears when the task starts a loop of its own, a menu's or a
// modal window's, while that loop runs; a task that runs no loop tells nothing.
TEST_F(NestedLoopInputTest, AWatcherHearsWhenATaskStartsAMenuOrAModalLoop) {
  struct Case {
    std::string loop;
    std::function<void()> start;
    std::function<void()> end;
    bool nests;
  };
  Panel modal(Rect::make(400, 400, 200, 100), WindowStyle::titled);
  const std::vector<Case> cases = {
      {"menu", [&] { driver.postClick(Point{160, 30}); }, [] { Menu::trackingMenu()->cancelTracking(); }, true},
      {"modal", [&] { (void)SharedApplication::runModal(modal); }, [] { SharedApplication::stopModal(1); }, true},
      {"none", [] {}, [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    int heard = 0;
    bool heardWhileInside = false;
    MainQueue::async([&] {
      const auto outer = RunLoop::main().watchNestedLoops([&] {
        ++heard;
        heardWhileInside = Menu::trackingMenu() != nullptr || SharedApplication::modalWindow() != nullptr;
      });
      // The next item runs inside the loop and ends it, as a console command would.
      MainQueue::async([&] { c.end(); });
      c.start();
      (void)RunLoop::main().watchNestedLoops(outer);
    });
    driver.runUntilIdle();
    EXPECT_EQ(heard > 0, c.nests);
    EXPECT_EQ(heardWhileInside, c.nests);
    EXPECT_EQ(Menu::trackingMenu(), nullptr);
    EXPECT_EQ(SharedApplication::modalWindow(), nullptr);
  }
}

// Key equivalents act while a menu is open: the open menu's own item, else the main menu's
// once the open menu has closed; a key that is no equivalent leaves the menu open.
TEST_F(NestedLoopInputTest, KeyEquivalentsActWhileAMenuIsOpen) {
  std::vector<std::string> ran;
  auto mainMenu = std::make_unique<Menu>();
  auto file = std::make_unique<Menu>("File");
  file->addItem("Close Window", [&](MenuItem&) { ran.push_back("close (open menu gone: " +
                                                              std::string(Menu::trackingMenu() ? "no" : "yes") + ")"); },
                "w");
  mainMenu->addItem("File").setSubmenu(std::move(file));
  MainMenu::set(std::move(mainMenu));
  driver.setAppActiveOverride(true);

  struct Case {
    std::string key;
    std::uint16_t keyCode;
    std::uint64_t modifiers;
    std::vector<std::string> ran;
    bool stillOpen;
  };
  const std::vector<Case> cases = {
      {"q", 12, ModifierFlag::command, {"quit"}, false},
      {"w", 13, ModifierFlag::command, {"close (open menu gone: yes)"}, false},
      {"x", 7, ModifierFlag::command, {}, true},
      {"q", 12, 0, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + (c.modifiers ? " with Command" : " alone"));
    ran.clear();
    Menu menu;
    menu.addItem("Settings…", [&](MenuItem&) { ran.push_back("settings"); }, ",");
    menu.addItem("Quit", [&](MenuItem&) { ran.push_back("quit"); }, "q");
    bool openAfter = false;
    MainQueue::async([&] {
      driver.postKey(c.keyCode, c.key, c.modifiers);
      openAfter = Menu::trackingMenu() == &menu && !menu.trackingWillEnd();
      menu.cancelTracking();
    });
    menu.popUp(nullptr, Point{100, 700});
    driver.runUntilIdle();
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(openAfter, c.stillOpen);
  }
  MainMenu::set(nullptr);
}

}  // namespace
