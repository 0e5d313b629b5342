#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/ProcessInfo.h"
#include "platform/ScrollView.h"
#include "platform/Switch.h"
#include "platform/TableView.h"
#include "platform/TextField.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kClickScreenHeight = 900;

// The middle of a view in global space (top-left, y down), where a user clicks it.
Point clickPointOf(const View& view) {
  const Rect onScreen = view.convertToScreen(view.bounds());
  return Point{onScreen.midX(), kClickScreenHeight - onScreen.midY()};
}

// A table of `rows` in a scroll view filling `frame` of `content`, its rows stacked without gaps.
template <typename Table>
Table& addClickTable(View& content, const Rect& frame, TableViewDelegate& rows) {
  auto scroll = std::make_unique<ScrollView>(frame);
  auto& table = scroll->setDocumentView(std::make_unique<Table>());
  content.addSubview(std::move(scroll));
  table.setDelegate(&rows);
  table.setIntercellSpacing(Size{0, 0});
  return table;
}

// The program is in front, as it is while a user works in its windows.
class ControlClicksTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.activateApp(ProcessInfo::processIdentifier());
  }
  // Names what has the keyboard in `window`.
  static std::string focused(const Window& window) {
    const View* responder = window.firstResponder();
    return responder ? responder->identifier() : "";
  }
  // Answers the titles of the menu that opens while `click` runs; the menu is closed at once.
  std::vector<std::string> menuOpenedBy(const std::function<void()>& click) {
    std::vector<std::string> titles;
    MainQueue::asyncAfter(0.1, [&titles] {
      Menu* menu = Menu::trackingMenu();
      if (!menu) return;
      for (std::size_t i = 0; i < menu->numberOfItems(); ++i) titles.push_back(menu->item(i)->title());
      menu->cancelTracking();
    });
    click();
    driver.runUntilIdle();
    return titles;
  }
};

// A form: two fields and a list that take the keyboard, and click-only controls beside them.
struct FocusForm {
  Window window{Rect::make(100, 300, 420, 240), WindowStyle::titled};
  TextField* first = nullptr;
  TextField* second = nullptr;
  Button* button = nullptr;
  Button* checkBox = nullptr;
  Switch* toggle = nullptr;
  int pressed = 0;

  FocusForm() {
    View& content = *window.contentView();
    first = &content.addSubview(TextField::field());
    first->setFrame(Rect::make(20, 180, 160, 22));
    first->setIdentifier("first");
    button = &content.addSubview(std::make_unique<Button>("Check Now", [this] { ++pressed; }));
    button->setFrame(Rect::make(220, 180, 120, 24));
    button->setIdentifier("button");
    checkBox = &content.addSubview(Button::checkBox("Remember"));
    checkBox->setFrame(Rect::make(20, 140, 120, 18));
    checkBox->setIdentifier("check box");
    second = &content.addSubview(TextField::field());
    second->setFrame(Rect::make(220, 140, 160, 22));
    second->setIdentifier("second");
    toggle = &content.addSubview(std::make_unique<Switch>());
    toggle->setFrameOrigin(Point{20, 100});
    toggle->setIdentifier("switch");
    auto scroll = std::make_unique<ScrollView>(Rect::make(20, 10, 360, 80));
    auto& table = scroll->setDocumentView(std::make_unique<TableView>());
    table.setIdentifier("list");
    content.addSubview(std::move(scroll));
    window.makeKeyAndOrderFront();
  }
};

TEST_F(ControlClicksTest, AClickOnAClickOnlyControlActsAndLeavesTheTypingInTheField) {
  FocusForm form;
  driver.postClick(clickPointOf(*form.first));
  driver.typeText("ab");
  ASSERT_EQ(focused(form.window), "first");
  struct Case {
    View* control;
    std::function<bool()> acted;
  };
  const Case cases[] = {
      {form.button, [&] { return form.pressed == 1; }},
      {form.checkBox, [&] { return form.checkBox->state() == ControlState::on; }},
      {form.toggle, [&] { return form.toggle->isOn(); }},
  };
  for (const Case& c : cases) {
    driver.postClick(clickPointOf(*c.control));
    EXPECT_TRUE(c.acted()) << c.control->identifier();
    EXPECT_EQ(focused(form.window), "first") << c.control->identifier();
  }
  driver.typeText("cd");
  EXPECT_EQ(form.first->stringValue(), "abcd");
}

TEST_F(ControlClicksTest, TabWalksTheFieldsAndTheListAndPassesOverTheClickOnlyControls) {
  FocusForm form;
  driver.postClick(clickPointOf(*form.first));
  std::vector<std::string> forward;
  for (int i = 0; i < 3; ++i) {
    driver.pressKey(KeyCode::tab);
    forward.push_back(focused(form.window));
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"second", "list", "first"}));
  driver.pressKey(KeyCode::tab, ModifierFlag::shift);
  EXPECT_EQ(focused(form.window), "list");
  // A button given the keyboard by the program still leaves it to Tab for the next field.
  ASSERT_TRUE(form.window.makeFirstResponder(form.button));
  driver.pressKey(KeyCode::tab);
  EXPECT_EQ(focused(form.window), "first");
}

// A row of the program's own that has a menu, holding a button.
struct MenuRowWindow {
  Window window{Rect::make(100, 300, 300, 120), WindowStyle::titled};
  View* row = nullptr;
  Button* trash = nullptr;
  Button* loose = nullptr;
  int trashed = 0;
  int loosePressed = 0;

  MenuRowWindow() {
    View& content = *window.contentView();
    row = &content.addSubview(std::make_unique<View>(Rect::make(0, 60, 300, 40)));
    auto menu = std::make_unique<Menu>();
    menu->addItem("Archive");
    menu->addItem("Move To Trash");
    row->setMenu(std::move(menu));
    trash = &row->addSubview(std::make_unique<Button>("Trash", [this] { ++trashed; }));
    trash->setFrameOrigin(Point{200, 8});
    loose = &content.addSubview(std::make_unique<Button>("Loose", [this] { ++loosePressed; }));
    loose->setFrameOrigin(Point{20, 10});
    window.makeKeyAndOrderFront();
  }
};

TEST_F(ControlClicksTest, ARightClickOnAButtonShowsTheMenuAroundItAndNeverSendsTheAction) {
  MenuRowWindow form;
  EXPECT_EQ(menuOpenedBy([&] { driver.postClick(clickPointOf(*form.trash), sim::MouseButton::right); }),
            (std::vector<std::string>{"Archive", "Move To Trash"}));
  EXPECT_EQ(form.trashed, 0);
  // Nothing around the other button has a menu: the right click does nothing at all.
  EXPECT_TRUE(menuOpenedBy([&] { driver.postClick(clickPointOf(*form.loose), sim::MouseButton::right); }).empty());
  EXPECT_EQ(form.loosePressed, 0);
  EXPECT_FALSE(form.loose->isHighlighted());
  // The left button still presses both.
  driver.postClick(clickPointOf(*form.trash));
  driver.postClick(clickPointOf(*form.loose));
  EXPECT_EQ(form.trashed, 1);
  EXPECT_EQ(form.loosePressed, 1);
}

// Rows of one button each; the table lets clicks through to its rows' buttons.
class ButtonCellRows : public TableViewDelegate {
 public:
  std::vector<int> pressed;
  int numberOfRows(TableView&) override { return 3; }
  std::unique_ptr<View> viewForRow(TableView&, int row) override {
    auto cell = std::make_unique<View>();
    auto button = std::make_unique<Button>("Mark", [this, row] { pressed.push_back(row); });
    button->setFrameOrigin(Point{150, 1});
    cell->addSubview(std::move(button));
    return cell;
  }
};

class ButtonsTakeClicksTable : public TableView {
 public:
  View* hitTest(Point pointInSuperview) override {
    View* hit = View::hitTest(pointInSuperview);
    for (View* view = hit; view && view != this; view = view->superview()) {
      if (dynamic_cast<Button*>(view)) return view;
    }
    return hit ? this : nullptr;
  }
};

struct ClickedRowMenuOwner : MenuDelegate {
  TableView* table = nullptr;
  std::vector<int> openedFor;
  void menuNeedsUpdate(Menu& menu) override {
    menu.removeAllItems();
    menu.addItem("Mark As Unread");
    openedFor.push_back(table->clickedRow());
  }
};

TEST_F(ControlClicksTest, ARightClickOnAButtonInATableRowOpensTheTablesMenuForThatRow) {
  Panel panel(Rect::make(0, 776, 300, 100), WindowStyle::borderless);
  ButtonCellRows rows;
  auto& table = addClickTable<ButtonsTakeClicksTable>(*panel.contentView(), Rect::make(0, 0, 300, 100), rows);
  ClickedRowMenuOwner menuOwner;
  menuOwner.table = &table;
  auto menu = std::make_unique<Menu>();
  menu->setDelegate(&menuOwner);
  table.setMenu(std::move(menu));
  table.reloadData();
  panel.orderFront();
  const View& secondRowButton = *table.viewAtRow(1)->subviews().front();
  EXPECT_EQ(menuOpenedBy([&] { driver.postClick(clickPointOf(secondRowButton), sim::MouseButton::right); }),
            (std::vector<std::string>{"Mark As Unread"}));
  EXPECT_EQ(menuOwner.openedFor, (std::vector<int>{1}));
  EXPECT_TRUE(rows.pressed.empty());
  EXPECT_EQ(table.selectedRow(), -1) << "a context menu leaves the selection as it was";
  driver.postClick(clickPointOf(secondRowButton));
  EXPECT_EQ(rows.pressed, (std::vector<int>{1}));
}

// Five plain rows; the row at 3 may not be selected.
class UnhighlightedRows : public TableViewDelegate {
 public:
  int numberOfRows(TableView&) override { return 5; }
  bool shouldSelectRow(TableView&, int row) override { return row != 3; }
  std::unique_ptr<View> viewForRow(TableView&, int) override { return std::make_unique<View>(); }
};

TEST_F(ControlClicksTest, ATableWithoutHighlightSelectsTheClickedRowAndTheArrowsGoOnFromIt) {
  Window window(Rect::make(100, 400, 200, 200), WindowStyle::titled);
  UnhighlightedRows rows;
  auto& table = addClickTable<TableView>(*window.contentView(), Rect::make(0, 0, 200, 150), rows);
  table.setRowHeight(24);
  table.setSelectionHighlightStyle(SelectionHighlightStyle::none);
  table.reloadData();
  window.makeKeyAndOrderFront();
  const Rect row = table.convertToScreen(table.rectOfRow(2));
  driver.postClick(Point{row.midX(), kClickScreenHeight - row.midY()});
  ASSERT_EQ(table.selectedRow(), 2);
  EXPECT_EQ(window.firstResponder(), &table);
  driver.pressKey(KeyCode::downArrow);
  EXPECT_EQ(table.selectedRow(), 4) << "over the row that may not be selected";
  driver.pressKey(KeyCode::downArrow);
  EXPECT_EQ(table.selectedRow(), 4) << "no wrap at the end";
  driver.pressKey(KeyCode::upArrow);
  EXPECT_EQ(table.selectedRow(), 2);
  EXPECT_EQ(table.rowViewAtRow(2)->interiorBackgroundStyle(), BackgroundStyle::normal) << "still drawn plain";
}

}  // namespace
