#include "launchers/AppsPanelController.h"

#include "app/AppsPanelRowCell.h"
#include "app/FloatingListPanel.h"
#include "platform/Event.h"
#include "platform/EventMonitor.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/Workspace.h"
#include "platform/SharedApplication.h"
#include "tests/support/TestWorld.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr const char* kGames = "11111111-1111-4111-8111-111111111111";

class AppsPanelControllerTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    item = StatusBar::system().statusItem(StatusItem::kVariableLength);
    item->button()->setTitle("A");
    other = driver.launchApp("com.example.Editor", "Editor");
    driver.activateApp(other);
    panel = std::make_unique<AppsPanelController>();
    panel->snapshotProvider = [this] { return snapshot; };
  }
  void TearDown() override {
    panel.reset();
    item.reset();
    WorldTest::TearDown();
  }

  void addApps(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string id = "com.example.app" + std::to_string(i);
      snapshot.apps.push_back(AppsPanelApp{"App " + std::to_string(100 + i), id});
      snapshot.urlByID[id] = "/Applications/App" + std::to_string(i) + ".app";
    }
  }
  void addGamesFolder() {
    snapshot.folders.push_back(
        AppFolder{*Uuid::fromString(kGames), "Games", {"com.example.app1", "com.example.app2"}, std::nullopt, std::nullopt});
  }
  // The owner's click handling, as the delegate does it.
  void toggle() {
    if (panel->shown) {
      panel->close(true);
      return;
    }
    if (panel->dismissGuard.shouldSwallowOpen()) return;
    panel->open(item->button());
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& row : panel->displayRows) out.push_back(row.title);
    return out;
  }
  Point buttonMiddle() const {
    const Rect frame = *item->button()->frameOnScreen();
    return Point{frame.midX(), 900 - frame.midY()};
  }
  bool opened(const std::string& path) const {
    return std::ranges::find(driver.happenings(), "open app " + path) != driver.happenings().end();
  }
  void type(const std::string& text) {
    for (const char c : text) driver.postKey(0, std::string(1, c));
  }

  std::unique_ptr<StatusItem> item;
  pid_t other = 0;
  AppsPanelSnapshot snapshot;
  std::unique_ptr<AppsPanelController> panel;
};

TEST_F(AppsPanelControllerTest, EmptyListsShowOneRowOfSpaceWithTheirLabel) {
  AppsPanelController bare;
  EXPECT_EQ(bare.emptyLabel().stringValue(), "No Apps Found");
  bare.open(nullptr);
  EXPECT_FALSE(bare.emptyLabel().isHidden());
  EXPECT_EQ(bare.emptyLabel().stringValue(), "No Apps Found");
  bare.close(false);

  panel->open(item->button());
  EXPECT_EQ(panel->tableHeight(), 24);
  EXPECT_EQ(panel->emptyLabel().stringValue(), "No Apps");
  EXPECT_EQ(panel->searchField().placeholderString(), "Search Apps");
  EXPECT_EQ(panel->settingsButton().toolTip(), "Apps Settings…");
  EXPECT_FALSE(panel->settingsButton().acceptsFirstMouse(Event{}));
  EXPECT_EQ(panel->footer().stringValue(), "↩ open    ⌘1–9 pick    esc back");
  EXPECT_EQ(panel->panel().frame().width(), 360);
  EXPECT_TRUE(panel->panel().isKeyWindow());
  EXPECT_EQ(panel->panel().firstResponder(), &panel->searchField());
  type("zz");
  EXPECT_EQ(panel->emptyLabel().stringValue(), "No Matches");
  EXPECT_FALSE(panel->emptyLabel().isHidden());
}

TEST_F(AppsPanelControllerTest, TheTableShowsTheRowsTheScreenHoldsFortyAtMost) {
  addApps(100);
  for (const Size screen : {Size{1440, 900}, Size{1024, 480}, Size{2560, 1600}}) {
    driver.resizeDisplay(1, screen);
    const Rect visible = Screens::all().front().visibleFrame;
    panel->open(item->button());
    const double chrome = panel->panel().frame().height() - panel->tableHeight();
    const int fitting = std::min(40, static_cast<int>((visible.height() - 16 - chrome) / 24));
    EXPECT_EQ(panel->effectiveMaxRows, fitting) << screen.width;
    EXPECT_EQ(panel->tableHeight(), fitting * 24) << screen.width;
    EXPECT_TRUE(panel->scrollView().hasVerticalScroller()) << screen.width;
    const Rect frame = panel->panel().frame();
    EXPECT_GE(frame.minY(), visible.minY() + 8) << screen.width;
    EXPECT_LE(frame.maxY(), visible.maxY() - 8) << screen.width;
    panel->close(false);
  }
}

TEST_F(AppsPanelControllerTest, HangsUnderItsAnchorOrBelowThePointerScreensTop) {
  addApps(3);
  const Rect visible = Screens::all().front().visibleFrame;
  // Without an anchor: centred on the pointer's screen, its top 120 pt below the visible top.
  panel->open(nullptr);
  Rect frame = panel->panel().frame();
  EXPECT_EQ(frame.midX(), visible.midX());
  EXPECT_EQ(frame.maxY(), visible.maxY() - 120);
  panel->close(false);
  // Under an anchor rectangle: 4 pt below it, centred; at the screen's edge held 8 pt inside.
  panel->open(item->button(), std::nullopt, Rect::make(700, 600, 40, 24));
  frame = panel->panel().frame();
  EXPECT_EQ(frame.midX(), 720);
  EXPECT_EQ(frame.maxY(), 596);
  panel->close(false);
  panel->open(item->button(), std::nullopt, Rect::make(1420, 876, 20, 24));
  EXPECT_EQ(panel->panel().frame().maxX(), visible.maxX() - 8);
  EXPECT_EQ(panel->panel().frame().maxY(), visible.maxY() - 8);
  panel->close(false);
  // Under the button itself.
  panel->open(item->button());
  EXPECT_EQ(panel->panel().frame().midX(), item->button()->frameOnScreen()->midX());
}

TEST_F(AppsPanelControllerTest, KeysPickMoveAndOpen) {
  addApps(3);
  addGamesFolder();
  panel->open(item->button(), *Uuid::fromString(kGames));
  EXPECT_EQ(titles(), (std::vector<std::string>{"Back", "App 101", "App 102"}));
  EXPECT_EQ(panel->tableView().selectedRow(), 1);  // the first application, not Back
  auto* cell = dynamic_cast<AppsPanelRowCell*>(panel->tableView().viewAtRow(1));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->shortcut, 2);
  EXPECT_EQ(dynamic_cast<AppsPanelRowCell*>(panel->tableView().viewAtRow(0))->shortcut, std::nullopt);

  struct Step {
    const char* name;
    std::uint16_t key;
    std::string characters;
    std::uint64_t modifiers;
    bool consumed;
    int selected;
  };
  const std::uint64_t cmd = ModifierFlag::command;
  const Step steps[] = {
      {"up from row 1 goes to row 0", KeyCode::upArrow, "", 0, true, 0},
      {"down", KeyCode::downArrow, "", 0, true, 1},
      {"down", KeyCode::downArrow, "", 0, true, 2},
      {"down stops at the end", KeyCode::downArrow, "", 0, true, 2},
      {"up", KeyCode::upArrow, "", 0, true, 1},
      // Only Shift, Control, Option and Command count: caps lock, the keypad and fn do not.
      {"down with caps lock", KeyCode::downArrow, "", ModifierFlag::capsLock, true, 2},
      {"up with the keypad and fn flags", KeyCode::upArrow, "", ModifierFlag::numericPad | ModifierFlag::function, true, 1},
      {"⌘5 with caps lock is swallowed too", 23, "5", cmd | ModifierFlag::capsLock, true, 1},
      {"⌘5 with three rows is swallowed", 23, "5", cmd, true, 1},
      {"⌘⇧1 passes", 18, "1", cmd | ModifierFlag::shift, false, 1},
      {"⌘0 passes", 29, "0", cmd, false, 1},
      {"a letter reaches the search field", 0, "a", 0, false, 1},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(panel->handleNavKey(step.key, step.modifiers, step.characters), step.consumed) << step.name;
    EXPECT_EQ(panel->tableView().selectedRow(), step.selected) << step.name;
  }
  // ⌘1 inside a folder counts the Back row: it goes back, caps lock on or not.
  driver.setCapsLock(true);
  driver.postKey(18, "1", cmd);
  driver.setCapsLock(false);
  EXPECT_EQ(panel->currentFolder, std::nullopt);
  EXPECT_EQ(titles().front(), "Games");
  // Down with nothing selected selects the second row.
  panel->tableView().deselectAll();
  driver.postKey(KeyCode::downArrow);
  EXPECT_EQ(panel->tableView().selectedRow(), 1);
  // Return opens the application, closes without giving the focus back.
  driver.postKey(KeyCode::returnKey);
  EXPECT_TRUE(opened("/Applications/App0.app"));
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(std::ranges::count(driver.happenings(), "activate " + std::to_string(other)), 0);
}

TEST_F(AppsPanelControllerTest, EscapeClearsTheSearchThenLeavesTheFolderThenCloses) {
  addApps(3);
  addGamesFolder();
  panel->open(item->button(), *Uuid::fromString(kGames));
  type("102");
  EXPECT_EQ(titles(), (std::vector<std::string>{"App 102"}));
  driver.postKey(KeyCode::escape);
  EXPECT_EQ(panel->searchField().stringValue(), "");
  EXPECT_EQ(titles().front(), "Back");
  driver.postKey(KeyCode::escape);
  EXPECT_EQ(panel->currentFolder, std::nullopt);
  EXPECT_EQ(titles().front(), "Games");
  EXPECT_TRUE(panel->shown);
  driver.postKey(KeyCode::escape);
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, other);
  EXPECT_EQ(EventMonitor::countForTesting(), 0u);
}

// The panel opens key while another application stays in front: a double click on a row opens
// the application, one click on the gear the settings.
TEST_F(AppsPanelControllerTest, ARowAndTheSettingsButtonActOnTheirClicksWhileAnotherApplicationIsInFront) {
  addApps(2);
  int settingsOpened = 0;
  panel->onOpenSettings = [&] { ++settingsOpened; };
  panel->open(item->button());
  ASSERT_FALSE(SharedApplication::isActive());
  const Rect row = panel->tableView().convertToScreen(panel->tableView().rectOfRow(1));
  driver.postClick(Point{row.midX(), 900 - row.midY()});
  driver.postClick(Point{row.midX(), 900 - row.midY()});
  EXPECT_TRUE(opened(snapshot.urlByID.at(snapshot.apps[1].bundleID)));
  EXPECT_FALSE(panel->shown);

  driver.advance(1);
  panel->open(item->button());
  clickOn(panel->settingsButton());
  EXPECT_EQ(settingsOpened, 1);
  EXPECT_FALSE(panel->shown);
}

TEST_F(AppsPanelControllerTest, AnOutsideClickClosesAndTheSameClickCannotReopen) {
  addApps(2);
  driver.postMouseMove(buttonMiddle());
  toggle();
  ASSERT_TRUE(panel->shown);
  // A click inside the panel leaves it open.
  const Rect frame = panel->panel().frame();
  driver.postClick(Point{frame.midX(), 900 - frame.midY()});
  EXPECT_TRUE(panel->shown);
  // A click on the Apps button closes it (recorded), and the button's own action then
  // finds the record and does not reopen it.
  item->button()->setAction([this](const Event&) { toggle(); });
  driver.postClick(buttonMiddle());
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(panel->dismissGuard.record, std::nullopt);  // consumed by the swallowed open
  driver.advance(1);
  driver.postClick(buttonMiddle());
  EXPECT_TRUE(panel->shown);
  // Anywhere else: closed, focus back to the editor.
  driver.postClick(Point{100, 600});
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, other);
}

TEST_F(AppsPanelControllerTest, TheRowContextMenuKeepsThePanelOpen) {
  addApps(2);
  addGamesFolder();
  std::vector<std::string> asked;
  panel->appContextMenu = [&](Menu& menu, const std::string& id, const std::string& url) {
    asked.push_back(id + " " + url);
    menu.addItem("Show in Finder");
  };
  panel->open(item->button());
  // Rows: Games, App 100 (App 101 and 102 are filed).
  ASSERT_EQ(titles(), (std::vector<std::string>{"Games", "App 100"}));
  const Rect rowOnScreen = panel->tableView().convertToScreen(panel->tableView().rectOfRow(1));
  const Point onRow{rowOnScreen.minX() + 20, 900 - rowOnScreen.midY()};
  bool openDuringMenu = false;
  MainQueue::asyncAfter(0.1, [&] {
    EXPECT_TRUE(panel->contextMenuOpen);
    panel->handleLocalClick(1);  // the pointer is over the panel's row: nothing
    panel->windowDidResignKey(panel->panel());
    driver.postMouseMove(Point{50, 500});
    panel->handleLocalClick(1);  // outside, but the menu is open
    openDuringMenu = panel->shown;
    Menu::trackingMenu()->cancelTracking();
  });
  driver.postClick(onRow, sim::MouseButton::right);
  EXPECT_TRUE(openDuringMenu);
  EXPECT_EQ(asked, (std::vector<std::string>{"com.example.app0 /Applications/App0.app"}));
  EXPECT_FALSE(panel->contextMenuOpen);
  EXPECT_TRUE(panel->shown);
  EXPECT_EQ(panel->tableView().selectedRow(), 0);  // the right click selects nothing
  // A folder row gets an empty menu, which does not show.
  asked.clear();
  const Rect folderRow = panel->tableView().convertToScreen(panel->tableView().rectOfRow(0));
  driver.postClick(Point{folderRow.minX() + 20, 900 - folderRow.midY()}, sim::MouseButton::right);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Menu::trackingMenu(), nullptr);
  // Closed now: an outside click closes the panel and records the dismiss.
  driver.postClick(Point{50, 500});
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, other);
}

}  // namespace

namespace {

// The moves that reach the search field itself (past the panel's key monitor and key
// equivalents) go through its command handler and act as their keys do in the panel; the field
// takes none of them as an edit.
TEST_F(AppsPanelControllerTest, TheSearchFieldsCommandsMoveOpenAndEscapeAsThePanelsKeys) {
  addApps(3);
  panel->open(item->button());
  ASSERT_EQ(titles(), (std::vector<std::string>{"App 100", "App 101", "App 102"}));
  EventMonitor::remove(*panel->keyMonitor);
  panel->keyMonitor.reset();
  panel->panel().controllerRef = nullptr;
  ASSERT_EQ(panel->panel().firstResponder(), &panel->searchField());

  EXPECT_EQ(panel->tableView().selectedRow(), 0);
  driver.postKey(KeyCode::downArrow);
  driver.postKey(KeyCode::downArrow);
  EXPECT_EQ(panel->tableView().selectedRow(), 2);
  driver.postKey(KeyCode::upArrow);
  EXPECT_EQ(panel->tableView().selectedRow(), 1);
  driver.postKey(KeyCode::upArrow);
  EXPECT_EQ(panel->tableView().selectedRow(), 0) << "Up from row 1 selects row 0";
  type("10");
  EXPECT_EQ(panel->searchField().stringValue(), "10");
  driver.postKey(KeyCode::upArrow);
  EXPECT_EQ(panel->searchField().selection(), (TextField::Selection{2, 0})) << "Up is the panel's, not the caret's";
  driver.postKey(KeyCode::escape);
  EXPECT_EQ(panel->searchField().stringValue(), "") << "Escape clears the search first";
  EXPECT_TRUE(panel->shown);
  driver.postKey(KeyCode::downArrow);
  driver.postKey(KeyCode::returnKey);
  EXPECT_TRUE(opened("/Applications/App1.app")) << "Return opens the selected row";
  EXPECT_FALSE(panel->shown);
}

}  // namespace
