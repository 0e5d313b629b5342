/*
 * Exercises the drop-down panel of rows in a simulated desktop: where it opens, how wide and tall
 * it gets, and how keys, clicks, hovering and focus changes act on it. The fixture supplies the
 * rows, a fake button on the bar and another application in front; tests open the panel directly
 * or by clicking, then let the driver post input and advance time. Picks arrive in a list of ids.
 * Window frames measure y upwards on a screen 900 pt high, while pointer positions measure it
 * downwards.
 */
#include "app/RowsPanelController.h"

#include "app/AppsPanelRowCell.h"
#include "app/DodiRerDiag.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/RowsPanel.h"
#include "app/RowsPanelMath.h"
#include "app/RowsPanelTableView.h"
#include "platform/EventMonitor.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextLayout.h"
#include "platform/VisualEffectView.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Stands for a status-item button: a view filling a small window on the bar whose action runs
// on mouse-up, as the bar's buttons do.
class FakeStatusButton : public View {
 public:
  std::function<void()> onClick;
  // Acting on the release matters to the toggle tests: an open panel can close on the press before
  // this action runs and asks whether to open again.
  void mouseUp(const Event&) override {
    if (onClick) onClick();
  }
};

// Without a title the id doubles as one, which keeps rows short in tests that care only about
// position or flags.
RowsPanelRow row(std::string id, std::string title = "") {
  return RowsPanelRow{id, title.empty() ? id : title};
}

// Each test starts with a closed controller, a button 24 pt square whose centre is at pointer
// position (912, 12), and another application active. Tests change the rows before opening, or
// between opens, to get a different list.
class RowsPanelControllerTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    DodiRerDiag::resetForTesting();
    bar = std::make_unique<Panel>(Rect::make(900, 876, 24, 24), WindowStyle::borderless | WindowStyle::nonactivatingPanel);
    bar->setLevel(WindowLevel::statusBar);
    // The window owns the view and the fixture only borrows it, so this pointer is valid for as
    // long as the bar exists.
    button = &static_cast<FakeStatusButton&>(bar->setContentView(std::make_unique<FakeStatusButton>()));
    button->onClick = [this] { toggle(); };
    bar->orderFront();
    // Another application has to be in front before the panel opens, because tests check whether
    // focus returns to it.
    other = driver.launchApp("com.example.Editor", "Editor");
    driver.activateApp(other);
    controller = std::make_unique<RowsPanelController>();
    // Answers with a copy of the current rows each time it is asked, so a test can alter the list
    // and see the effect after a reopen or refresh.
    controller->rowsProvider = [this] { return rows; };
    controller->onSelect = [this](const RowsPanelRow& picked) { selected.push_back(picked.id); };
  }
  void TearDown() override {
    // The controller goes first because it was given a pointer to a button that the bar owns. Both
    // have to be gone before the base class takes the simulated desktop down.
    controller.reset();
    bar.reset();
    WorldTest::TearDown();
  }

  // The owner's click handling, as every owner does it.
  void toggle() {
    if (controller->shown) {
      controller->close(true);
      return;
    }
    // Asking uses up the record of the last dismissal, so the question belongs only on the path
    // that is about to open. Asked at another time, it would let the next click reopen a panel
    // that was just closed.
    if (controller->dismissGuard.shouldSwallowOpen()) return;
    controller->open(button);
  }

  // The middle of a row in global space (top-left, y down).
  Point rowCentre(int index) {
    const Rect frame = controller->panel()->frame();
    const Rect rect = controller->tableView().rectOfRow(index);
    // Turns the upward y of the frame into pointer coordinates: a top edge at 868 becomes 900 -
    // 868 = 32. The padding above the table is added and the scrolled distance taken off; with
    // rows of 24 pt, the middle of row 1 then lies another 36 pt down.
    const double top = 900 - frame.maxY() + controller->vInset - controller->scrollView().scrollOffset();
    return Point{frame.midX(), top + rect.midY()};
  }

  // Reads the level on show, so inside a submenu the list begins with "Back".
  std::vector<std::string> shownTitles() {
    std::vector<std::string> titles;
    for (const auto& display : controller->displayRows) titles.push_back(display.row.title);
    return titles;
  }

  std::unique_ptr<Panel> bar;
  FakeStatusButton* button = nullptr;
  pid_t other = 0;
  std::vector<RowsPanelRow> rows;
  std::vector<std::string> selected;
  // Declared after the bar, so even plain member destruction would remove the controller before
  // the button it points to.
  std::unique_ptr<RowsPanelController> controller;
};

TEST_F(RowsPanelControllerTest, AnEmptyListOpensNarrowestWithOneRowOfEmptySpaceCentredUnderTheScreenTop) {
  controller->open(nullptr);
  ASSERT_TRUE(controller->shown);
  // 190 is the lower limit of the width, which centres the panel at (1440 - 190) / 2 = 625. The
  // height is one row of 24 plus 12 of padding.
  EXPECT_EQ(controller->currentWidth, 190);
  EXPECT_EQ(controller->tableHeight(), 24);
  // Centred on the visible frame; top 120 pt below its top (876): 756 - 36 = 720.
  EXPECT_EQ(controller->panel()->frame(), Rect::make(625, 720, 190, 36));
  EXPECT_TRUE(controller->panel()->isKeyWindow());
  EXPECT_EQ(controller->panel()->level(), WindowLevel::floating);
  EXPECT_TRUE(controller->panel()->isFloatingPanel());
  // The panel shows in the window list, above the desktop, with its frosted content.
  EXPECT_EQ(controller->content()->material(), VisualMaterial::popover);
  EXPECT_EQ(controller->content()->subviews().size(), 2u);
}

TEST_F(RowsPanelControllerTest, APointerOnNoScreenCountsAsOnTheMainScreenTheKeyWindowsOne) {
  driver.addDisplay(Rect::make(1440, 0, 1920, 1080), 2, "Second");
  driver.runUntilIdle();
  const auto screens = Screens::all();
  ASSERT_EQ(screens.size(), 2u);
  // The user works in one of our windows on the second display; the pointer is on no screen.
  driver.activateApp(ProcessInfo::processIdentifier());
  Window own(Rect::make(screens[1].frame.minX() + 200, screens[1].frame.minY() + 300, 300, 200), WindowStyle::titled);
  own.makeKeyAndOrderFront();
  // The test rests on the main screen being the one with the key window. If that does not hold,
  // the positions below would prove nothing.
  ASSERT_EQ(Screens::main()->frame, screens[1].frame);
  // Left of and above both displays, so no screen contains the pointer.
  driver.movePointer(Point{-500, -500});
  controller->open(nullptr);
  ASSERT_TRUE(controller->shown);
  // Centred on the main screen's visible frame, 120 pt below its top.
  const Rect frame = controller->panel()->frame();
  EXPECT_EQ(frame.midX(), screens[1].visibleFrame.midX());
  EXPECT_EQ(frame.maxY(), screens[1].visibleFrame.maxY() - 120);
}

TEST_F(RowsPanelControllerTest, WidthFollowsTheWidestTextAndLearnsTheTableInsetOnce) {
  // This marker turns the diagnostics log on and has to exist before the panel opens, or the
  // learned inset would not be written down.
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  const std::string longTitle = "Open the Screen Recording settings";
  rows = {row("a", longTitle), row("b", "Short")};
  rows[1].subtitle = "a somewhat longer subtitle line";
  rows[1].isChecked = true;
  const Font title = TextLayout::systemFont(13);
  const Font subtitle = TextLayout::systemFont(11);
  // Titles and subtitles are measured in different font sizes, so the longer string need not be
  // the wider one.
  const double widest = std::max(TextLayout::width(longTitle, title), TextLayout::width(*rows[1].subtitle, subtitle));
  controller->open(button);
  // The inset table keeps cells 10 pt inside at each side: 20 pt learned, and 48 for the check.
  EXPECT_EQ(controller->sideInsets, 20);
  // The parts are summed and then held between 190 and 340. A widest text of 200.2 pt would give
  // 20 + 201 + 38 + 48 = 307, while one of 250.3 pt would give 357 and be cut to 340.
  EXPECT_EQ(controller->currentWidth, std::min(340.0, std::max(190.0, 20 + std::ceil(widest) + 38 + 48)));
  EXPECT_EQ(controller->panel()->frame().width(), controller->currentWidth);
  controller->close(false);
  // The second open uses the inset already learned and must not log it again.
  controller->open(button);
  const std::string log = readFile(Paths::join(Paths::diagnosticsFolder(), "cover.log"));
  std::size_t lines = 0;
  // The first search wants the exact value 20.0, and the later ones accept any value, so a second
  // learning with a different result would be counted too.
  for (std::size_t at = log.find("ROWS side inset learned 20.0"); at != std::string::npos;
       at = log.find("ROWS side inset learned", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u);

  // Very long titles stop at the widest panel.
  rows = {row("x", std::string(200, 'W'))};
  controller->close(false);
  controller->open(button);
  EXPECT_EQ(controller->currentWidth, 340);
}

TEST_F(RowsPanelControllerTest, AnAnchorAtTheRightEndKeepsThePanel8PtInsideTheVisibleFrame) {
  rows = {row("a", "Alpha"), row("b", "Beta")};
  // An item at the very right end of the bar, as a slot rectangle would give it.
  controller->open(button, Rect::make(1410, 876, 24, 24));
  const Rect frame = controller->panel()->frame();
  // Centred on the anchor at 1422, even the narrowest panel of 190 pt would reach 1517, past the
  // screen's right edge at 1440. It is pushed left until 8 pt remain.
  EXPECT_EQ(frame.maxX(), 1440 - 8);
  // Under the anchor, held 8 pt below the top of the visible frame.
  EXPECT_EQ(frame.maxY(), 876 - 8);
  EXPECT_EQ(frame.height(), 2 * 24 + 12);
  // Without a rectangle the panel hangs centred under the button.
  controller->close(false);
  controller->open(button);
  // The button spans 900 to 924, so its middle is 912.
  EXPECT_EQ(controller->panel()->frame().midX(), 912);
}

TEST_F(RowsPanelControllerTest, UnderTheCoverThePanelHangsFromTheDrawnIconAndItsDismissalIsRecordedThere) {
  rows = {row("a", "Alpha")};
  // A real status item is needed here, since drawn positions are published for its button type and
  // not for the fixture's fake one.
  auto item = StatusBar::system().statusItem(StatusItem::kVariableLength);
  item->button()->setTitle("R");
  StatusButton* own = item->button();
  const Rect drawn = Rect::make(600, 876, 22, 24);
  // Says that this button's icon is drawn somewhere other than where the button itself sits. The
  // panel has to follow the drawn place.
  DodiRerDrawnAnchor::publish({{own, drawn}});
  driver.setCurrentEvent(std::nullopt);  // opened by a hot key
  controller->open(own);
  EXPECT_EQ(controller->panel()->frame().midX(), drawn.midX());
  EXPECT_EQ(controller->panel()->frame().maxY(), 876 - 8);  // held inside the visible frame
  // The owner's own rectangle still comes first.
  controller->close(false);
  controller->open(own, Rect::make(300, 876, 24, 24));
  EXPECT_EQ(controller->panel()->frame().midX(), 312);
  controller->close(false);

  // A click on the drawn icon closes the panel and is the one its next open swallows.
  controller->open(own);
  // In upward coordinates this is a point in the drawn rectangle, which spans 600 to 622 across
  // and the top 24 pt of the screen.
  driver.postClick(Point{611, 12});
  EXPECT_FALSE(controller->shown);
  ASSERT_TRUE(controller->dismissGuard.record);
  // The recorded zone is the drawn rectangle and not the button's frame, because that is where the
  // user's click lands.
  EXPECT_EQ(controller->dismissGuard.record->zone, drawn);
  // The published entry points at this test's button, so it is withdrawn before the test ends.
  DodiRerDrawnAnchor::clear();
  controller->close(false);
}

TEST_F(RowsPanelControllerTest, ArrowKeysSkipSeparatorsAndDisabledRowsAndStopAtTheEnds) {
  rows = {row("a"), RowsPanelRow::separator("s"), row("off"), row("c")};
  rows[2].isDisabled = true;
  controller->open(button);
  TableView& table = controller->tableView();
  // The panel opens with nothing selected; the first Down then lands on the first row that can be
  // chosen.
  EXPECT_EQ(table.selectedRow(), -1);
  driver.postKey(KeyCode::downArrow);
  EXPECT_EQ(table.selectedRow(), 0);
  driver.postKey(KeyCode::downArrow);
  // Down from row 0 passes the separator at 1 and the disabled row at 2.
  EXPECT_EQ(table.selectedRow(), 3);
  driver.postKey(KeyCode::downArrow);
  EXPECT_EQ(table.selectedRow(), 3);
  driver.postKey(KeyCode::downArrow, "", ModifierFlag::shift);  // passed on untouched
  EXPECT_EQ(table.selectedRow(), 3);
  // Caps lock and the keypad and fn flags an arrow key carries are none of the four modifiers.
  driver.postKey(KeyCode::upArrow, "", ModifierFlag::numericPad | ModifierFlag::function);
  EXPECT_EQ(table.selectedRow(), 0);
  driver.setCapsLock(true);
  driver.postKey(KeyCode::downArrow);
  driver.setCapsLock(false);
  EXPECT_EQ(table.selectedRow(), 3);
  driver.postKey(KeyCode::upArrow);
  EXPECT_EQ(table.selectedRow(), 0);
  table.deselectAll();
  driver.postKey(KeyCode::upArrow);
  // With no selection, Up starts from the last row that can be chosen, the mirror image of Down.
  EXPECT_EQ(table.selectedRow(), 3);

  // Return picks the row: the panel closes without handing focus back, then the owner hears.
  driver.desktop().clearHappenings();
  driver.postKey(KeyCode::returnKey, "\r");
  EXPECT_FALSE(controller->shown);
  EXPECT_EQ(selected, (std::vector<std::string>{"c"}));
  // The list is cleared just before Return, so an activation of the other application here could
  // only come from the pick.
  for (const auto& line : driver.happenings()) EXPECT_NE(line, "activate " + std::to_string(other));
}

TEST_F(RowsPanelControllerTest, EscapeClosesAndGivesFocusBackToTheApplicationInFront) {
  rows = {row("a")};
  controller->open(button);
  // Noted when the panel opens, because this is the application that Escape has to hand focus back
  // to.
  EXPECT_EQ(controller->previousApp, other);
  driver.desktop().clearHappenings();
  driver.postKey(KeyCode::escape, "\x1b");
  EXPECT_FALSE(controller->shown);
  EXPECT_FALSE(controller->panel()->isVisible());
  // Compares the whole list, so a second activation or any other recorded event would fail as
  // well.
  EXPECT_EQ(driver.happenings(), (std::vector<std::string>{"activate " + std::to_string(other)}));
  EXPECT_TRUE(selected.empty());
}

TEST_F(RowsPanelControllerTest, RestingOnAHoverRowActivatesItAfterTheDwellAndMovingElsewhereRestartsIt) {
  rows = {row("plain"), row("hover1"), row("hover2")};
  controller->hoverOpensRow = [](const RowsPanelRow& r) { return r.id.starts_with("hover"); };
  // Keeps the panel open after a pick, otherwise the first hover activation would close it and the
  // restart of the wait could not be tested.
  controller->staysOpenOnSelect = [](const RowsPanelRow&) { return true; };
  controller->open(button);
  driver.postMouseMove(rowCentre(1));
  // The selection follows the pointer at once; only the activation has to wait.
  EXPECT_EQ(controller->tableView().selectedRow(), 1);
  driver.advance(0.2);
  // Moving within the same row keeps the wait.
  Point inside = rowCentre(1);
  inside.x += 20;
  driver.postMouseMove(inside);
  // After 0.2 + 0.14 = 0.34 s nothing has fired, and at 0.36 s it has, so the dwell lies between
  // the two. Had the small move restarted the wait, the activation would not have come by then.
  driver.advance(0.14);
  EXPECT_TRUE(selected.empty());
  driver.advance(0.02);
  EXPECT_EQ(selected, (std::vector<std::string>{"hover1"}));

  driver.postMouseMove(rowCentre(2));
  driver.advance(0.3);
  driver.postMouseMove(rowCentre(1));  // a new row: the wait starts again
  // Counted from the return to row 1 this is 0.34 s, still too short. A wait carried over from row
  // 2 would have run out long before.
  driver.advance(0.34);
  EXPECT_EQ(selected.size(), 1u);
  driver.advance(0.02);
  EXPECT_EQ(selected, (std::vector<std::string>{"hover1", "hover1"}));

  // A row the owner does not mark only takes the selection.
  driver.postMouseMove(rowCentre(0));
  driver.advance(1);
  EXPECT_EQ(selected.size(), 2u);
  EXPECT_EQ(controller->tableView().selectedRow(), 0);
  // Leaving the panel clears the selection.
  driver.postMouseMove(Point{100, 600});
  EXPECT_EQ(controller->tableView().selectedRow(), -1);
}

TEST_F(RowsPanelControllerTest, SubmenusOpenInPlaceWithBackFirstAndBackReturns) {
  RowsPanelRow more = row("more", "More");
  more.kind = RowsPanelRowKind::submenu();
  RowsPanelRow empty = row("empty", "Empty");
  empty.kind = RowsPanelRowKind::submenu();
  rows = {row("a", "Alpha"), more, empty};
  controller->childrenProvider = [](const RowsPanelRow& parent) -> std::optional<std::vector<RowsPanelRow>> {
    if (parent.id == "more") return std::vector<RowsPanelRow>{RowsPanelRow{"x", "Ex"}, RowsPanelRow{"y", "Why"}};
    // Any other row gets an empty list, which is an answer without children and must not open a
    // level holding only "Back".
    return std::vector<RowsPanelRow>{};
  };
  controller->open(button);
  auto* cell = dynamic_cast<AppsPanelRowCell*>(controller->tableView().viewAtRow(1));
  ASSERT_NE(cell, nullptr);
  // The chevron tells the user that the row leads to another level.
  EXPECT_TRUE(cell->showsChevron);

  driver.postClick(rowCentre(2));  // no children: nothing happens
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Alpha", "More", "Empty"}));
  driver.postClick(rowCentre(1));
  EXPECT_TRUE(controller->shown);
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Back", "Ex", "Why"}));
  EXPECT_EQ(controller->displayRows[0].row, RowsPanelRow::back());
  ASSERT_TRUE(controller->displayRows[0].icon);
  EXPECT_EQ(controller->displayRows[0].icon->symbolName, "chevron.left");
  // Going back rebuilds the top level and, like opening the submenu, is not reported to the owner
  // as a pick.
  driver.postClick(rowCentre(0));
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Alpha", "More", "Empty"}));
  EXPECT_TRUE(selected.empty());
}

TEST_F(RowsPanelControllerTest, RowHeightsIconsAndCellsFollowTheRows) {
  RowsPanelRow blankSubtitle = row("s", "Has a blank subtitle");
  blankSubtitle.subtitle = "";
  RowsPanelRow missingIcon = row("m", "Missing icon");
  missingIcon.iconKey = "folder";
  RowsPanelRow known = row("k", "Known icon");
  known.iconKey = "gearshape";
  rows = {blankSubtitle, RowsPanelRow::separator("sep"), missingIcon, known};
  // Hidden before the panel opens, since the icons are resolved by the time the rows are shown.
  SymbolCatalogue::hideForTesting("folder");
  controller->open(button);
  TableView& table = controller->tableView();
  // A subtitle makes a row 38 pt tall even when its text is blank; a separator takes 11 and a
  // plain row 24.
  EXPECT_EQ(table.rectOfRow(0).height(), 38);
  EXPECT_EQ(table.rectOfRow(1).height(), 11);
  EXPECT_EQ(table.rectOfRow(2).height(), 24);
  // A symbol that cannot be found leaves the row without an icon, and the row itself still
  // appears.
  EXPECT_FALSE(controller->displayRows[2].icon);
  ASSERT_TRUE(controller->displayRows[3].icon);
  auto* cell = dynamic_cast<AppsPanelRowCell*>(table.viewAtRow(0));
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->subtitle);  // present but empty: tall, and no subtitle drawn
  EXPECT_TRUE(cell->brightSubtitle);
  EXPECT_TRUE(cell->tintsTemplateIcon);
  // The owner's icon wins over the symbol.
  controller->iconProvider = [](const RowsPanelRow& r) -> std::optional<Icon> {
    if (r.id == "k") return SymbolCatalogue::symbol("star");
    return std::nullopt;
  };
  controller->close(false);
  // Opening again rebuilds the rows, so the provider set in the meantime is asked. It answers only
  // for "k"; for the others it returns nothing.
  controller->open(button);
  EXPECT_EQ(controller->displayRows[3].icon->symbolName, "star");
}

TEST_F(RowsPanelControllerTest, AStayingOpenPickRefreshesTheLevelButAnEmptyAnswerKeepsTheRows) {
  rows = {row("toggle", "Toggle"), row("other", "Other")};
  controller->staysOpenOnSelect = [](const RowsPanelRow& r) { return r.id == "toggle"; };
  // Replaces the fixture's handler so that the pick itself empties the list. The refresh that
  // follows then receives an empty answer while the panel is on show.
  controller->onSelect = [this](const RowsPanelRow& picked) {
    selected.push_back(picked.id);
    rows = {};
  };
  controller->open(button);
  driver.postClick(rowCentre(0));
  EXPECT_TRUE(controller->shown);
  EXPECT_EQ(selected, (std::vector<std::string>{"toggle"}));
  // An empty refresh keeps the old rows, so the panel does not collapse under the pointer.
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Toggle", "Other"}));
  EXPECT_EQ(controller->tableView().selectedRow(), 0);
}

// The panel opens while another application stays in front: the first click on a row picks it.
TEST_F(RowsPanelControllerTest, TheFirstClickOnARowPicksItWhileAnotherApplicationIsInFront) {
  rows = {row("a", "Alpha"), row("b", "Beta")};
  controller->open(button);
  // The point of the test is lost if this program is already active, so that is ruled out first.
  ASSERT_FALSE(SharedApplication::isActive());
  driver.postClick(rowCentre(1));
  EXPECT_EQ(selected, (std::vector<std::string>{"b"}));
  EXPECT_FALSE(controller->shown);
  EXPECT_FALSE(SharedApplication::isActive()) << "a pick leaves the other application in front";
}

TEST_F(RowsPanelControllerTest, ClickingTheStatusItemOfAnOpenPanelClosesItAndDoesNotReopen) {
  rows = {row("a")};
  const Point item{912, 12};
  driver.postClick(item);
  ASSERT_TRUE(controller->shown);
  // The press falls outside the panel, closes it and leaves a record; the release then runs the
  // toggle, which finds the panel closed and asks the guard. Without that record this one click
  // would close the panel and open it again.
  driver.postClick(item);
  EXPECT_FALSE(controller->shown);
  EXPECT_FALSE(controller->dismissGuard.record);  // the open asked, and the record is used up
  driver.advance(0.2);
  // The record has been used up, so this click opens the panel normally.
  driver.postClick(item);
  EXPECT_TRUE(controller->shown);
}

TEST_F(RowsPanelControllerTest, AClickInAnotherApplicationClosesThePanelAndRecordsNoMatchingZone) {
  rows = {row("a")};
  controller->open(button);
  driver.desktop().clearHappenings();
  driver.postClick(Point{300, 500});
  EXPECT_FALSE(controller->shown);
  // The click was not on the button, so nothing is recorded that could swallow the next open.
  EXPECT_FALSE(controller->dismissGuard.record);
  EXPECT_EQ(driver.happenings().front(), "activate " + std::to_string(other));
  // Clicks inside the panel do not close it.
  controller->open(button);
  const Rect frame = controller->panel()->frame();
  // 2 pt below the panel's top edge lies above the first row, so this tests the panel's own area
  // and not a pick.
  driver.postMouseDown(Point{frame.midX(), 900 - frame.maxY() + 2});
  EXPECT_TRUE(controller->shown);
}

TEST_F(RowsPanelControllerTest, LosingKeyStatusClosesThePanel) {
  rows = {row("a")};
  controller->open(button);
  Window settings(Rect::make(100, 100, 300, 200), WindowStyle::titled);
  // A window of this same program takes the key status without any click, so the panel has to
  // notice the loss itself.
  settings.makeKeyAndOrderFront();
  EXPECT_FALSE(controller->shown);
}

TEST_F(RowsPanelControllerTest, MoreRowsThanFitShowAsManyWholeRowsAsTheScreenHoldsAndScroll) {
  for (int i = 0; i < 60; ++i) rows.push_back(row("r" + std::to_string(i)));
  controller->open(button);
  // 876 visible - 16 - 12 of chrome = 848: 35 whole rows of 24.
  EXPECT_EQ(controller->effectiveMaxRows, 35);
  EXPECT_EQ(controller->tableHeight(), 35 * 24);
  EXPECT_TRUE(controller->scrollView().hasVerticalScroller());
  // The last row scrolls into view from the keyboard.
  controller->tableView().selectRow(58);
  driver.postKey(KeyCode::downArrow);
  EXPECT_EQ(controller->tableView().selectedRow(), 59);
  // The full height of 1440 less the visible 840 leaves 600, the furthest the list can scroll, so
  // the last row sits at the bottom.
  EXPECT_EQ(controller->scrollView().scrollOffset(), 60 * 24 - 35 * 24);

  rows.resize(3);
  controller->close(false);
  controller->open(button);
  // Three rows fit, so the scroller from the earlier open has to go away again.
  EXPECT_FALSE(controller->scrollView().hasVerticalScroller());
}

TEST_F(RowsPanelControllerTest, DiagnosticsMarkersAskForALookAtTheOpenPanelOnce) {
  RowsPanelRow more = row("more", "More");
  more.kind = RowsPanelRowKind::submenu();
  rows = {row("a", "Alpha"), RowsPanelRow::separator("s"), more};
  controller->childrenProvider = [](const RowsPanelRow&) -> std::optional<std::vector<RowsPanelRow>> {
    return std::vector<RowsPanelRow>{RowsPanelRow{"x", "Ex"}};
  };
  const std::string folder = "Library/Logs/Quorvel-diag/";
  writeFile(folder + "ON", "");
  // Asks for one look at the panel and works together with the ON marker, so both files are in
  // place before the open.
  writeFile(folder + "RENDER_PANEL", "");
  const std::string log = Paths::join(Paths::diagnosticsFolder(), "cover.log");
  controller->open(button);
  driver.advance(0.29);
  // The look comes 0.3 s after opening: nothing is logged at 0.29 s, and the line is there at 0.31
  // s.
  EXPECT_EQ(readFile(log).find("LOOK panel"), std::string::npos);
  driver.advance(0.02);
  EXPECT_NE(readFile(log).find("LOOK panel rows: Alpha | --- | More"), std::string::npos);
  // Removing the marker is what limits it to a single look; another one needs the file written
  // again.
  EXPECT_FALSE(Files::exists(Paths::join(Paths::diagnosticsFolder(), "RENDER_PANEL")));

  // The drill flag first opens the first submenu and looks at that level.
  controller->close(false);
  writeFile(folder + "RENDER_DRILL", "");
  writeFile(folder + "RENDER_PANEL", "");
  controller->open(button);
  driver.advance(0.31);
  // At 0.31 s the submenu has just been opened. The look waits another 0.3 s, so the log shows the
  // level that was drilled into.
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Back", "Ex"}));
  driver.advance(0.3);
  EXPECT_NE(readFile(log).find("LOOK panel rows: Back | Ex"), std::string::npos);
}

TEST_F(RowsPanelControllerTest, ADrillFlagWithNoSubmenuRowLooksAtTheTopLevelAtOnceAndIsUsedUp) {
  rows = {row("a", "Alpha"), RowsPanelRow::separator("s"), row("b", "Beta")};
  const std::string folder = "Library/Logs/Quorvel-diag/";
  writeFile(folder + "ON", "");
  writeFile(folder + "RENDER_DRILL", "");
  writeFile(folder + "RENDER_PANEL", "");
  const std::string log = Paths::join(Paths::diagnosticsFolder(), "cover.log");
  controller->open(button);
  driver.advance(0.31);
  EXPECT_NE(readFile(log).find("LOOK panel rows: Alpha | --- | Beta"), std::string::npos)
      << "rendered when the panel had been open 0.3 s, not 0.3 s after that";
  // The flag is removed although there was nothing to drill into, otherwise it would act on a
  // later panel that has a submenu.
  EXPECT_FALSE(Files::exists(Paths::join(Paths::diagnosticsFolder(), "RENDER_DRILL")));
  EXPECT_FALSE(Files::exists(Paths::join(Paths::diagnosticsFolder(), "RENDER_PANEL")));
}

TEST_F(RowsPanelControllerTest, TheControllerGoingAwayLeavesNoMonitorsOrWindowBehind) {
  rows = {row("a")};
  controller->open(button);
  // Read beforehand, because the panel disappears together with its controller.
  const std::uint32_t number = controller->panel()->windowNumber();
  EXPECT_GE(EventMonitor::countForTesting(), 3u);
  controller.reset();
  EXPECT_EQ(EventMonitor::countForTesting(), 0u);
  for (const auto& window : driver.desktop().windows()) EXPECT_NE(window.number, number);
  // A monitor or timer left behind would now call into the destroyed controller, so a key and a
  // full second are run past it.
  driver.postKey(KeyCode::escape, "\x1b");
  driver.advance(1);
}

}  // namespace
