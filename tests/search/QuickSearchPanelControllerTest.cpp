#include "search/QuickSearchPanel.h"
#include "search/QuickSearchPanelController.h"
#include "search/QuickSearchRowCell.h"
#include "search/ScopeChipView.h"

#include "platform/Event.h"
#include "platform/Screen.h"
#include "platform/SearchField.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/SharedApplication.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

namespace KeyCode = platform::KeyCode;
constexpr std::uint64_t kCommand = platform::ModifierFlag::command;
constexpr std::uint64_t kShift = platform::ModifierFlag::shift;

SearchSource source(std::string id, std::string title, int order, std::vector<std::string> titles,
                    std::vector<std::string>* opened, bool restoresFocus = true) {
  SearchSource out;
  out.spec = SearchSectionSpec{id, std::move(title), order, 20, SectionRanking::fuzzyTitle, false};
  out.items = [titles = std::move(titles), opened, restoresFocus](const std::string&) {
    std::vector<QuickSearchItem> items;
    for (const auto& title : titles) {
      QuickSearchItem item;
      item.title = title;
      item.restoresFocus = restoresFocus;
      item.activate = [opened, title] { opened->push_back(title); };
      items.push_back(std::move(item));
    }
    return items;
  };
  return out;
}

// A quick search panel on a 1440 × 900 display, over an editor that was frontmost.
class QuickSearchPanelTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.addDisplay({0, 0, 1440, 900}, 2);
    editor = driver.launchApp("com.example.editor", "Editor");
    driver.activateApp(editor);
    panel.sourcesProvider = [this] { return sources; };
  }

  void open(platform::View* anchor = nullptr) {
    panel.open(anchor);
    driver.runUntilIdle();
  }
  void key(std::uint16_t code, std::string characters = "", std::uint64_t modifiers = 0) {
    driver.postKey(code, std::move(characters), modifiers);
  }
  void type(const std::string& text) {
    for (const char c : text) key(c == ' ' ? KeyCode::space : 0, std::string(1, c));
  }
  std::string selectedTitle() {
    const QuickSearchItem* item = panel.item(panel.tableView().selectedRow());
    return item ? item->title : "<none>";
  }
  pid_t frontmost() {
    const auto front = platform::Workspace::frontmostApplication();
    return front ? front->processIdentifier : -1;
  }

  pid_t editor = 0;
  std::vector<std::string> opened;
  std::vector<SearchSource> sources;
  QuickSearchPanelController panel;
};

TEST_F(QuickSearchPanelTest, NoSourcesOpensEmptyWithTheLeastBody) {
  open();
  EXPECT_TRUE(panel.shown);
  EXPECT_FALSE(panel.emptyLabel().isHidden());
  EXPECT_EQ(panel.emptyLabel().stringValue(), "No Results");
  EXPECT_DOUBLE_EQ(panel.desiredBodyHeight(), 36);
  EXPECT_EQ(panel.footer().stringValue(), "\u21A9 open  \u23181\u20139 pick  \u00B7  fo/sn/cb/mb/app/set + space = scope");
  EXPECT_EQ(panel.searchField().placeholderString(), "Search Apps, Settings, Clips & More");
  type("zz");
  EXPECT_EQ(panel.emptyLabel().stringValue(), "No Matches");
  // Return with nothing selected and a pick are consumed and do nothing.
  EXPECT_TRUE(panel.handleNavKey(KeyCode::returnKey, 0, ""));
  EXPECT_TRUE(panel.handleNavKey(1, kCommand, "1"));
  EXPECT_TRUE(panel.shown);
}

TEST_F(QuickSearchPanelTest, ArrowsMoveOverItemRowsOnlyAndStopAtTheEnds) {
  sources = {source("apps", "Applications", 0, {"Alpha", "Beta"}, &opened),
             source("folders", "App Folders", 20, {"Gamma"}, &opened)};
  open();
  // Header, Alpha, Beta, header, Gamma.
  ASSERT_EQ(panel.itemRowIndices, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(selectedTitle(), "Alpha");
  EXPECT_FALSE(panel.shouldSelectRow(panel.tableView(), 0));
  key(KeyCode::upArrow);
  EXPECT_EQ(selectedTitle(), "Alpha");
  key(KeyCode::downArrow);
  key(KeyCode::downArrow);
  EXPECT_EQ(selectedTitle(), "Gamma");
  key(KeyCode::downArrow);
  EXPECT_EQ(selectedTitle(), "Gamma");
  panel.tableView().deselectAll();
  panel.moveSelection(-1);
  EXPECT_EQ(selectedTitle(), "Gamma");
  panel.tableView().deselectAll();
  panel.moveSelection(1);
  EXPECT_EQ(selectedTitle(), "Alpha");

  // Return opens after closing, and the editor is in front again.
  key(KeyCode::downArrow);
  driver.activateApp(getpid());
  key(KeyCode::returnKey);
  EXPECT_FALSE(panel.shown);
  EXPECT_EQ(opened, (std::vector<std::string>{"Beta"}));
  EXPECT_EQ(frontmost(), editor);
}

TEST_F(QuickSearchPanelTest, CommandDigitsPickAndOtherCombinationsPassOn) {
  sources = {source("apps", "Applications", 0, {"Alpha", "Beta"}, &opened)};
  open();
  struct Case {
    std::uint16_t code;
    std::string characters;
    std::uint64_t modifiers;
    bool consumed;
  };
  const Case cases[] = {
      {20, "3", kCommand, true},                          // beyond the two items: nothing happens
      {29, "0", kCommand, false},
      {20, "3", kCommand | kShift, false},
      {KeyCode::a, "a", kCommand, false},
      {20, "3", kCommand | platform::ModifierFlag::capsLock, true},
      {KeyCode::returnKey, "\r", kShift, false},
      {KeyCode::downArrow, "", platform::ModifierFlag::control, false},
      {KeyCode::escape, "\x1b", platform::ModifierFlag::option, false},
      {KeyCode::deleteKey, "", 0, false},                 // no scope: the field deletes
      {KeyCode::tab, "\t", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panel.handleNavKey(c.code, c.modifiers, c.characters), c.consumed) << c.characters << " " << c.modifiers;
  }
  EXPECT_TRUE(panel.shown);
  EXPECT_TRUE(opened.empty());
  key(19, "2", kCommand);
  EXPECT_FALSE(panel.shown);
  EXPECT_EQ(opened, (std::vector<std::string>{"Beta"}));
}

TEST_F(QuickSearchPanelTest, ScopeAliasesPromoteOnlyForOfferedSectionsAndEscapeStepsBack) {
  sources = {source("apps", "Applications", 0, {"Alpha", "Beta"}, &opened),
             source("folders", "App Folders", 20, {"Alpine"}, &opened)};
  open();
  type("mb ");
  EXPECT_FALSE(panel.activeScopeID);
  EXPECT_EQ(panel.searchField().stringValue(), "mb ");
  key(KeyCode::escape);
  EXPECT_EQ(panel.searchField().stringValue(), "");

  type("app ");
  ASSERT_EQ(panel.activeScopeID, "apps");
  EXPECT_EQ(panel.searchField().stringValue(), "");
  EXPECT_FALSE(panel.scopeChip().isHidden());
  EXPECT_EQ(panel.scopeChip().label().stringValue(), "Applications");
  EXPECT_DOUBLE_EQ(panel.searchField().frame().minX(), panel.scopeChip().frame().maxX() + 8);
  EXPECT_EQ(panel.searchField().placeholderString(), "Search Applications");
  EXPECT_EQ(panel.footer().stringValue(),
            "\u2937 Applications - \u232B or esc to clear   \u00B7   \u21A9 open   \u23181\u20139 pick");
  // Inside a scope an alias is query text.
  type("fo ");
  EXPECT_EQ(panel.activeScopeID, "apps");
  EXPECT_EQ(panel.searchField().stringValue(), "fo ");

  key(KeyCode::escape);  // the text
  EXPECT_EQ(panel.activeScopeID, "apps");
  EXPECT_EQ(panel.searchField().stringValue(), "");
  key(KeyCode::escape);  // the scope
  EXPECT_FALSE(panel.activeScopeID);
  EXPECT_TRUE(panel.scopeChip().isHidden());
  EXPECT_DOUBLE_EQ(panel.searchField().frame().minX(), 12);
  EXPECT_TRUE(panel.shown);
  driver.activateApp(getpid());
  key(KeyCode::escape);  // the panel
  EXPECT_FALSE(panel.shown);
  EXPECT_EQ(frontmost(), editor);
}

TEST_F(QuickSearchPanelTest, DeleteLeavesAScopeOnlyOnAnEmptyField) {
  sources = {source("apps", "Applications", 0, {"Alpha"}, &opened)};
  open();
  type("app a");
  ASSERT_EQ(panel.activeScopeID, "apps");
  key(KeyCode::deleteKey);
  EXPECT_EQ(panel.searchField().stringValue(), "");
  EXPECT_EQ(panel.activeScopeID, "apps");
  key(KeyCode::deleteKey);
  EXPECT_FALSE(panel.activeScopeID);
  EXPECT_EQ(panel.footer().stringValue(), QuickSearchPanelController::kFooter);
}

TEST_F(QuickSearchPanelTest, TallListsStopAt404AndOnlyNineRowsShowHints) {
  std::vector<std::string> many;
  for (int i = 0; i < 8; ++i) many.push_back("App " + std::to_string(i));
  sources = {source("apps", "Applications", 0, many, &opened),
             source("folders", "App Folders", 20, {"F1", "F2", "F3"}, &opened)};
  open();
  ASSERT_EQ(panel.itemRowIndices.size(), 11u);
  EXPECT_DOUBLE_EQ(panel.desiredBodyHeight(), 404);
  EXPECT_DOUBLE_EQ(panel.tableHeight(), 404);
  for (std::size_t i = 0; i < panel.itemRowIndices.size(); ++i) {
    auto cell = panel.viewForRow(panel.tableView(), panel.itemRowIndices[i]);
    auto* row = dynamic_cast<QuickSearchRowCell*>(cell.get());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->shortcut, i < 9 ? std::optional<int>(static_cast<int>(i) + 1) : std::nullopt) << i;
  }
}

TEST_F(QuickSearchPanelTest, PlacementUnderTheTopForTheHotKeyAndInsideTheScreenForAnAnchor) {
  sources = {source("apps", "Applications", 0, {"Alpha"}, &opened)};
  open();
  const platform::Rect visible = platform::Screens::all().front().visibleFrame;
  platform::Rect frame = panel.panel().frame();
  EXPECT_DOUBLE_EQ(frame.width(), 360);
  EXPECT_DOUBLE_EQ(frame.midX(), visible.midX());
  EXPECT_DOUBLE_EQ(frame.maxY(), visible.maxY() - 120);
  panel.close(false);

  // An anchor in the bottom-right corner: the panel keeps 8 points inside both edges.
  platform::Window window(platform::Rect::make(1420, 20, 20, 20), platform::WindowStyle::borderless);
  auto& anchor = window.contentView()->addSubview(std::make_unique<platform::View>(platform::Rect::make(0, 0, 20, 20)));
  window.orderFront();
  open(&anchor);
  frame = panel.panel().frame();
  EXPECT_DOUBLE_EQ(frame.maxX(), visible.maxX() - 8);
  EXPECT_DOUBLE_EQ(frame.minY(), visible.minY() + 8);
}

// The panel opens key while another application stays in front: a double click on a row opens
// its item.
TEST_F(QuickSearchPanelTest, ADoubleClickOnARowOpensItsItemWhileAnotherApplicationIsInFront) {
  sources = {source("apps", "Applications", 0, {"Alpha", "Beta"}, &opened)};
  open();
  ASSERT_FALSE(platform::SharedApplication::isActive());
  platform::TableView& table = panel.tableView();
  int row = -1;
  for (int i = 0; i < table.numberOfRows(); ++i) {
    if (const QuickSearchItem* item = panel.item(i); item && item->title == "Beta") row = i;
  }
  ASSERT_GE(row, 0);
  const platform::Rect onScreen = table.convertToScreen(table.rectOfRow(row));
  const platform::Point at{onScreen.midX(), 900 - onScreen.midY()};
  driver.postClick(at);
  driver.postClick(at);
  EXPECT_EQ(opened, (std::vector<std::string>{"Beta"}));
  EXPECT_FALSE(panel.shown);
}

TEST_F(QuickSearchPanelTest, AClickOutsideRecordsTheDismissAndCloses) {
  sources = {source("apps", "Applications", 0, {"Alpha"}, &opened)};
  open();
  driver.activateApp(getpid());
  driver.postClick({700, 800});
  EXPECT_FALSE(panel.shown);
  EXPECT_EQ(frontmost(), editor);
}

TEST_F(QuickSearchPanelTest, AnItemThatKeepsFocusClosesWithoutReactivating) {
  sources = {source("apps", "Applications", 0, {"Alpha"}, &opened, false)};
  open();
  driver.activateApp(getpid());
  key(KeyCode::returnKey);
  EXPECT_EQ(opened, (std::vector<std::string>{"Alpha"}));
  EXPECT_EQ(frontmost(), getpid());
}

}  // namespace
